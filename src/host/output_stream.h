// Standard output and standard error as the host core writes to them; each platform gives its
// own (the command line's file descriptors, a console's streams, the web page's text). Whatever
// is at the other end, a write never holds the run past the end it was asked to make, and a
// write that fails is told once, in zav's words, by the core.
#pragma once

#include <string>
#include <string_view>

namespace zav::host {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Writes all of text; after a write that failed, nothing more.
  virtual void write(std::string_view text) = 0;
  // Why a write failed ("Broken pipe"), empty while none has; the first failure only.
  virtual std::string failure() const = 0;
};

}  // namespace zav::host
