// When the program gives up on its data (it ends with its load-failure status after "error :
// can't load data"), the user is told one thing more than the program says: which folder
// drive A: is, and what went wrong there: the first pattern file that could not be opened or
// read, or that the program's memory ran out, with what the set needs. The host learns it from
// the program's exit status and its file calls on drive A:, and from runs of its own that try
// the same program with more memory; the program's own output stays as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/program_driver.h"
#include "host/translation.h"
#include "machine/machine.h"

namespace zav::host {

// Whether the program gets past its loading on a machine with these options: a run of its own
// on the virtual clock, with ESC held from the start so that it ends at its first frame.
bool program_loads(const ProgramEntry& program, std::span<const std::string> arguments,
                   machine::MachineOptions options);

class LoadWatch {
 public:
  void file_call(const machine::DosFileEvent& event);

  // The line for standard error after the program ended with `status` on a machine with these
  // options, when that was its load failure. Where the files were read but did not make a set,
  // runs of the same program with more conventional memory tell whether memory ran out.
  std::optional<std::string> hint(int status, const machine::MachineOptions& machine,
                                  const ProgramEntry& program,
                                  std::span<const std::string> arguments,
                                  const Translation& translate = {}) const;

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
};

}  // namespace zav::host
