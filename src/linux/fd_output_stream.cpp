#include "linux/fd_output_stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace zav::host {

namespace {

// How long one wait for room lasts before the termination flag is looked at again.
constexpr int wait_ms = 20;

}  // namespace

FdOutputStream::FdOutputStream(int fd, std::function<bool()> stop_requested)
    : fd_(fd), stop_requested_(std::move(stop_requested)) {}

void FdOutputStream::write(std::string_view text) {
  while (!text.empty() && failure_.empty()) {
    // Wait for room first: once poll says there is, a write of at most PIPE_BUF bytes goes
    // through at once on a pipe, a FIFO or a socket, so that no write blocks for good while the
    // termination flag stays unseen. A terminal or a file always has room.
    pollfd room{fd_, POLLOUT, 0};
    const int ready = ::poll(&room, 1, wait_ms);
    if (ready <= 0) {
      if (ready < 0 && errno != EINTR) {
        failure_ = std::strerror(errno);
      } else if (stop_requested_()) {
        failure_ = "it did not drain before the termination signal";
      }
      continue;
    }
    // A closed pipe or descriptor shows as POLLERR, POLLHUP or POLLNVAL: the write says which.
    const ssize_t written = ::write(fd_, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
    if (written < 0) {
      if (errno != EINTR && errno != EAGAIN) failure_ = std::strerror(errno);
      continue;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zav::host
