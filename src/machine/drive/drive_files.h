// What drive A: is made of, behind MS-DOS's handles: a folder of the host, or files held in
// memory. A lookup is handed the path's names from the root, already checked and in upper
// case (see parse_dos_path), and gives an open file or the DOS error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zav::machine {

// s in upper case, for names (letters A-Z only: a DOS name holds nothing else that has a case).
inline std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A file open for reading.
class DriveFile {
 public:
  virtual ~DriveFile() = default;
  // Reads up to out.size() bytes from where the last read ended: the count, 0 at the end, or
  // nothing when the host could not read.
  virtual std::optional<std::size_t> read(std::span<uint8_t> out) = 0;
  virtual uint64_t size() const = 0;
};

struct DriveLookup {
  std::unique_ptr<DriveFile> file;  // null when error says why
  uint16_t error = 0;
};

// A file whose bytes are held in memory, in the drive's root.
struct MemoryFile {
  std::string name;  // "ZAV16.BFT": matched without regard to case
  std::vector<uint8_t> bytes;
};

// The file at names in the host folder root: each name matched without regard to case in the
// real listing of the folder above it, never through a link or to anything but a plain file
// or folder.
DriveLookup open_host_file(const std::filesystem::path& root, const std::vector<std::string>& names);

// The file at names among files (a folder is never found there).
DriveLookup open_memory_file(std::span<const MemoryFile> files, const std::vector<std::string>& names);

}  // namespace zav::machine
