// Standard output and standard error on their file descriptors. Whatever is at the other end
// (a pipe that nobody reads, a pipe already closed, a full disk), a write never holds the
// process past a termination signal, and a write that fails is told once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/output_stream.h"

namespace zav::host {

class FdOutputStream final : public OutputStream {
 public:
  // fd: 1 or 2. stop_requested says whether a termination signal has come.
  FdOutputStream(int fd, std::function<bool()> stop_requested);

  // Writes all of text. A write that cannot go on is waited for until it can, or until a
  // termination signal has come: then, as after a write that failed, the rest is dropped, and
  // so is everything after it.
  void write(std::string_view text) override;
  std::string failure() const override { return failure_; }

 private:
  int fd_;
  std::function<bool()> stop_requested_;
  std::string failure_;
};

}  // namespace zav::host
