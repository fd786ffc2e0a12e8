/*
 * Wraps a POSIX descriptor for reads by position. The constructor opens the file, refuses
 * unsuitable kinds and notes the size; the reads then use that descriptor without moving a shared
 * file position. The whole-file reader builds on these and checks the size before it allocates a
 * buffer.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bfnt_format.h"
#include "files/file_kind.h"
#include "tool_messages.h"

namespace bfnt {

namespace {

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw Error(tr("%s: cannot open: %s", {path, std::strerror(errno)}));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    // close() may overwrite errno, so it is saved first. The destructor does not run when a
    // constructor throws, so each failure path here closes the descriptor itself.
    const int error = errno;
    ::close(fd_);
    throw Error(tr("%s: cannot open: %s", {path, std::strerror(error)}));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw Error(tr("%s: is %s, not a regular file", {path, zav::files::kind_of(st.st_mode)}));
  }
  size_ = static_cast<std::size_t>(st.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

std::size_t InputFile::read_at(std::size_t offset, std::span<uint8_t> out) const {
  std::size_t done = 0;
  // pread may deliver less than asked, so the loop goes on from offset + done until the span is
  // full or 0 marks the end.
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(tr("%s: read failed: %s", {path_, std::strerror(errno)}));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::vector<uint8_t> InputFile::read_at(std::size_t offset, std::size_t count) const {
  std::vector<uint8_t> bytes(count);
  // Cuts the buffer to what was read.
  bytes.resize(read_at(offset, std::span<uint8_t>(bytes)));
  return bytes;
}

std::vector<uint8_t> read_input_file(const std::string& path, std::size_t limit,
                                     const std::string& what) {
  const InputFile in(path);
  if (in.size() > limit)
    throw Error(tr("%s: %s bytes is too large: %s is at most %s",
                   {path, std::to_string(in.size()), what, megabytes(limit)}));
  return in.read_at(0, in.size());
}

}  // namespace bfnt
