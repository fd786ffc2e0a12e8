// Standard output and standard error of zav.scr: the C streams, which a console that zav.scr
// attached to (or a redirection) stands behind. The texts are UTF-8: on a console they are
// written as UTF-16 (WriteConsoleW), into a file or a pipe as they are. A write that fails is
// told once.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/output_stream.h"

namespace zav::win {

class ConsoleOutput final : public host::OutputStream {
 public:
  explicit ConsoleOutput(std::FILE* stream) : stream_(stream) {}

  void write(std::string_view text) override;
  std::string failure() const override { return failure_; }

 private:
  std::FILE* stream_;
  std::string failure_;
};

}  // namespace zav::win
