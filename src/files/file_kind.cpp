/*
 * Tests the mode's file type bits one kind at a time; what matches none, a regular file included,
 * gets the general wording.
 */
#include "files/file_kind.h"

#include <sys/stat.h>

namespace zav::files {

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace zav::files
