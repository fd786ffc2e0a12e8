#include "win/console_output.h"

#include <cerrno>
#include <cstring>

namespace zav::win {

void ConsoleOutput::write(std::string_view text) {
  if (text.empty() || !failure_.empty()) return;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream_) == text.size();
  if (std::fflush(stream_) == 0 && written) return;
  failure_ = errno != 0 ? std::strerror(errno) : "the stream took no more";
}

}  // namespace zav::win
