// The tool's inputs: opened without blocking, refused unless they are regular files, and read
// no further than their format can reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bfnt {

class InputFile {
 public:
  // Throws Error naming the path when it cannot be opened or is not a regular file (a folder,
  // a FIFO, a device: a link to /dev/zero is a device too).
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t size() const { return size_; }
  // Up to out.size() bytes from offset; fewer where the file ends. Throws Error on a failed read.
  std::size_t read_at(std::size_t offset, std::span<uint8_t> out) const;
  std::vector<uint8_t> read_at(std::size_t offset, std::size_t count) const;

 private:
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

// The whole file, which must be a regular file of at most `limit` bytes; `what` names the kind
// of input for the message ("a text source is at most 128 MB").
std::vector<uint8_t> read_input_file(const std::string& path, std::size_t limit,
                                     const std::string& what);

}  // namespace bfnt
