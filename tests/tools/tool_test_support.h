// Helpers for the bfnt tool's tests: the tool run as a command, small pattern files built in code,
// and the shared temporary folder.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "bfnt_format.h"
#include "support/temp_folder.h"

namespace bfnt::test {

using zav::test::TempFolder;

struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

// Runs the bfnt executable through the shell: `before` goes ahead of it ("ulimit -v ...;").
inline Outcome bfnt(const std::string& arguments, const std::string& before = "") {
  const std::string command = before + std::string(BFNT_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot run " + command};
  std::string output;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of `count` patterns of width x height whose pixels run through all sixteen colours,
// each pattern starting at a different colour.
inline PatternFile counting_file(int width, int height, int count, uint8_t transparent = 0,
                                 bool palette = false) {
  PatternFile f;
  f.width = width;
  f.height = height;
  f.first_number = 17;
  f.transparent = transparent;
  if (palette) {
    Palette p;
    for (std::size_t i = 0; i < 16; ++i)
      p[i] = {static_cast<uint8_t>(i * 16 + 1), static_cast<uint8_t>(255 - i * 7),
              static_cast<uint8_t>(i * 3)};
    f.palette = p;
  }
  for (int n = 0; n < count; ++n) {
    Pixels pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>((i * 7 + static_cast<std::size_t>(n) * 5 + i / 16) % 16);
    f.patterns.push_back(pixels);
  }
  return f;
}

inline bool same_file(const PatternFile& a, const PatternFile& b) {
  return a.width == b.width && a.height == b.height && a.first_number == b.first_number &&
         a.transparent == b.transparent && a.palette == b.palette && a.patterns == b.patterns;
}

}  // namespace bfnt::test
