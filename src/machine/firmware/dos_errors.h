// The error codes that MS-DOS gives back in AX, with carry set, when a call fails: the few that
// drive A:, the memory calls and the console input here can give.
#pragma once

#include <cstdint>

namespace zav::machine::dos_error {

// Unscoped, so that a code goes into AX as the number it is.
enum Code : uint16_t {
  invalid_function = 0x01,
  file_not_found = 0x02,
  path_not_found = 0x03,
  too_many_open_files = 0x04,
  access_denied = 0x05,
  invalid_handle = 0x06,
  insufficient_memory = 0x08,
  invalid_block = 0x09,
  invalid_access_code = 0x0C,
};

}  // namespace zav::machine::dos_error
