// The program writes lines the MS-DOS way, CR LF; a Linux terminal or file wants LF alone.
// The filter drops a CR that comes right before an LF, also across two writes, and keeps any
// other CR.
#pragma once

#include <string>
#include <string_view>

namespace zav::host {

class LineEndFilter {
 public:
  std::string convert(std::string_view text);
  // What is held back at the end (a CR that no LF followed).
  std::string finish();

 private:
  bool pending_cr_ = false;
};

}  // namespace zav::host
