// The pattern files that zav.scr carries as resources, for drive A: when no --data folder is
// given: zav.scr is one file, copied into the system folder on its own.
#pragma once

#include <vector>

#include "machine/drive/drive_files.h"

namespace zav::win {

// Every RCDATA resource of the executable, named by its file name.
std::vector<machine::MemoryFile> pattern_resources();

}  // namespace zav::win
