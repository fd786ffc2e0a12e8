// Standard output onto a pipe that is read, one that is closed, one that nobody reads, and a
// full disk.
#include "linux/fd_output_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace zav::host {
namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

bool never() { return false; }

TEST(FdOutputStream, EverythingReachesAReaderInOrder) {
  Pipe pipe;
  std::string text;
  for (int i = 0; text.size() < 300'000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string got;
  std::thread reader([&] {
    char buffer[8192];
    for (ssize_t n; (n = ::read(pipe.read, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  });
  {
    FdOutputStream out(pipe.write, never);
    out.write(text);
    out.write("last\n");
    EXPECT_EQ(out.failure(), "");
  }
  ::close(pipe.write);
  pipe.write = -1;
  reader.join();
  EXPECT_EQ(got, text + "last\n");
}

TEST(FdOutputStream, AClosedPipeOrAFullDiskIsToldOnceAndNothingMoreIsTried) {
  ::signal(SIGPIPE, SIG_IGN);  // as zav has it
  Pipe pipe;
  ::close(pipe.read);
  pipe.read = -1;
  FdOutputStream closed(pipe.write, never);
  closed.write("usage\n");
  EXPECT_EQ(closed.failure(), "Broken pipe");
  closed.write("more\n");
  EXPECT_EQ(closed.failure(), "Broken pipe");

  const int full_fd = ::open("/dev/full", O_WRONLY);
  if (full_fd < 0) GTEST_SKIP() << "no /dev/full";
  FdOutputStream full(full_fd, never);
  full.write("zav 1.0\n");
  EXPECT_EQ(full.failure(), "No space left on device");
  ::close(full_fd);
}

TEST(FdOutputStream, APipeThatNobodyReadsIsGivenUpOnTheTerminationSignal) {
  Pipe pipe;
  ASSERT_EQ(::fcntl(pipe.write, F_SETFL, O_NONBLOCK), 0);
  while (::write(pipe.write, "x", 1) == 1) {
  }
  ASSERT_EQ(::fcntl(pipe.write, F_SETFL, 0), 0);  // full, and blocking as standard output is
  int asked = 0;
  FdOutputStream out(pipe.write, [&] { return ++asked == 3; });
  out.write("usage\n");
  EXPECT_EQ(asked, 3);  // waited until the signal came, and no longer
  EXPECT_EQ(out.failure(), "it did not drain before the termination signal");
  out.write("more\n");
  EXPECT_EQ(asked, 3);  // nothing more is tried
}

}  // namespace
}  // namespace zav::host
