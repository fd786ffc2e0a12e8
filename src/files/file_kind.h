// What a file that is not a regular file is, worded for a message: "a FIFO", "a folder" ...
#pragma once

#include <sys/types.h>

#include <string>

namespace zav::files {

std::string kind_of(mode_t mode);

}  // namespace zav::files
