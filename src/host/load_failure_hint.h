// When the program gives up on its data ("error : can't load data"), the user is told one thing
// more than the program says: which folder drive A: is, and which pattern file there could not
// be opened or read. The host learns it from the program's file calls on drive A: and from
// what the program writes; the program's own output stays as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace zav::host {

class LoadWatch {
 public:
  void file_call(const machine::DosFileEvent& event);
  void output(std::string_view text);  // what the program writes, before line-end conversion

  // The line for standard error, once the program has reported its load failure.
  std::optional<std::string> hint(const std::filesystem::path& drive_a) const;

 private:
  struct File {
    std::string path;        // as the program named it
    bool opened = false;
    uint16_t open_error = 0;
    bool read_failed = false;
    bool ended_early = false;  // a read found the end of the file before the bytes it asked for
    uint64_t size = 0;
    uint64_t read = 0;
  };
  File* open_file(uint16_t handle);

  std::vector<File> files_;  // in the order the program opened them
  std::vector<std::pair<uint16_t, std::size_t>> handles_;  // open handle -> files_ index
  std::string tail_;         // the end of the output so far, to find the report in
  bool load_failed_ = false;
};

}  // namespace zav::host
