// Writing an output file so that no file is lost and nothing but a file is ever replaced.
//
// The target is looked at once, when the OutputTarget is made: a symbolic link there is
// followed to the file it names (which is written in its place; the link stays), and the folder
// that will hold the file is opened then. A target that exists and is not a regular file (a
// device, a FIFO, a socket, a folder) is refused and left alone.
//
// The bytes go later to a new temporary file in that folder (so that the rename stays on one
// filesystem), are flushed to the disk, and the temporary file is then renamed over the target.
// Until that rename the target is as it was; on any failure only the temporary file is removed.
// Everything after the first look is done relative to the folder opened then, and never follows
// a link: if the name now leads elsewhere (a link put in its place, a link that now points
// elsewhere, another file or a FIFO put there) the write is refused and nothing is replaced. The
// target itself is never opened, so nothing here can block on a FIFO or a device.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zav::files {

class OutputTarget {
 public:
  // Looks at the target now; problem() says whether it may be written.
  explicit OutputTarget(std::filesystem::path target);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  // Why the target cannot be written, found without writing: it (or the file a link names)
  // exists and is not a regular file, or its folder is missing. Empty when a write may go ahead.
  const std::string& problem() const { return problem_; }

  // Writes bytes as described above. Empty when written; else why not, worded to follow
  // "cannot write TARGET: " ("it is a FIFO, not a regular file; left as it is").
  std::string write(std::span<const uint8_t> bytes) const;

 private:
  // Why the name no longer leads where it led at the first look; empty when it still does.
  std::string changed() const;

  std::filesystem::path given_;
  std::string problem_;
  std::filesystem::path resolved_;  // no link in its last name
  std::string name_;                // resolved_'s last name, in folder_
  int folder_ = -1;
  bool existed_ = false;  // what was there at the first look: nothing, or this file
  dev_t device_ = 0;
  ino_t inode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t mode_ = 0;
};

// The target looked at now and written at once.
std::string output_target_problem(const std::filesystem::path& target);
std::string write_output_file(const std::filesystem::path& target, std::span<const uint8_t> bytes);

}  // namespace zav::files
