// What the program writes, on its way out: its CR LF line ends made LF, and watched with its
// file calls for a load failure to explain (see load_failure_hint.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/line_ends.h"
#include "host/load_failure_hint.h"

namespace zav::host {

class ProgramOutput {
 public:
  // Where the text goes; standard output of this process when empty.
  explicit ProgramOutput(std::function<void(std::string_view)> sink);

  void write(std::string_view text);
  void file_call(const machine::DosFileEvent& event) { load_watch_.file_call(event); }
  // The program has ended: what was held back goes out; the hint on its load failure, if any.
  std::optional<std::string> finish(const std::filesystem::path& drive_a);

 private:
  void send(std::string_view text);

  std::function<void(std::string_view)> sink_;
  LineEndFilter line_ends_;
  LoadWatch load_watch_;
};

}  // namespace zav::host
