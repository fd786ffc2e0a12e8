// Writing an output file so that no file is lost and nothing but a file is ever replaced.
//
// The bytes go to a new temporary file beside the target (in the same folder, so that the
// rename stays on one filesystem), are flushed to the disk, and the temporary file is then
// renamed over the target. Until that rename the target is as it was; on any failure only the
// temporary file is removed. A symbolic link is followed to the file it names, which is written
// in its place; the link stays. A target that exists and is not a regular file (a device, a
// FIFO, a socket, a folder) is refused and left alone. The target itself is never opened, so
// nothing here can block on a FIFO or a device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zav::files {

// Why the target cannot be written, found without writing: it (or the file a link names) exists
// and is not a regular file, or its folder is missing. Empty when a write may go ahead.
std::string output_target_problem(const std::filesystem::path& target);

// Writes bytes to target as described above. Empty when written; else why not, worded to
// follow "cannot write TARGET: " ("it is a FIFO, not a regular file; left as it is").
std::string write_output_file(const std::filesystem::path& target, std::span<const uint8_t> bytes);

}  // namespace zav::files
