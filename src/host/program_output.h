// What the program writes, on its way out: its CR LF line ends made LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/line_ends.h"

namespace zav::host {

class ProgramOutput {
 public:
  // Where the text goes; standard output of this process when empty.
  explicit ProgramOutput(std::function<void(std::string_view)> sink);

  void write(std::string_view text);
  // The program has ended: what was held back goes out.
  void finish();

 private:
  void send(std::string_view text);

  std::function<void(std::string_view)> sink_;
  LineEndFilter line_ends_;
};

}  // namespace zav::host
