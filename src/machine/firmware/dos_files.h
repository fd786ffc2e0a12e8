// Drive A: of MS-DOS: a host directory (or files held in memory), read only, and the file
// handles open on it.
//
// A DOS path ("A:\NAME.EXT", "a:name", "\SUB\NAME", "NAME"; "/" counts as "\") is taken apart
// into 8.3 names, and each name is looked up in the real listing of the directory above it
// without regard to case, then opened relative to that directory (see drive_files.h). A symbolic
// link or any other entry that is neither a plain file nor a folder is never found; ".", "..",
// empty names, other drives, device names (CON, PRN, AUX, NUL, COM1-4, LPT1-3, also with an
// extension), wildcards and names longer than 8.3 are refused before the host is asked, so
// nothing outside the directory can ever be opened.
//
// Handles 0-4 are the standard devices; files take 5-19.
// Not modelled: writing, seeking (42h), file dates and attributes, sharing and locking.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/drive/drive_files.h"
#include "machine/firmware/dos_errors.h"

namespace zav::machine {

// The outcome of a DOS service: the value for AX, which is the error code when !ok.
struct DosResult {
  bool ok;
  uint16_t value;
};

// Takes a DOS path on drive A: apart into its names from the root, in upper case. Gives 0, or
// the error (02h) for a path that may not be opened.
uint16_t parse_dos_path(std::string_view path, std::vector<std::string>& names);

// Why drive A: on the host folder drive_a does not open the DOS path `path`, for a person: the
// host path of what stands in the way, and what it is. Asked after an open has failed; it
// looks again and opens nothing.
struct OpenFailure {
  std::string where;  // "/data/zav24.bft", or the folder: "/data"
  std::string words;  // "is a symbolic link, which drive A: does not follow", "the folder
                      // cannot be read: permission denied", "no such file (looked for in any
                      // case)"; empty when nothing stands in the way now
  std::string text() const { return where + ": " + words; }
};
OpenFailure describe_open_failure(const std::filesystem::path& drive_a, std::string_view path);

// The host path of the file that drive A: on drive_a opens for `name` ("NAME.EXT") in its
// root: of the plain files under the name in any case, the first in byte order; drive_a / name
// when there is none. For messages about what was read.
std::filesystem::path host_path_of(const std::filesystem::path& drive_a, std::string_view name);

class DosFiles {
 public:
  static constexpr int handle_count = 20;
  static constexpr int first_file_handle = 5;
  static constexpr std::size_t max_path = 127;  // characters, drive included

  // Drive A: on the folder drive_a; on memory_files where drive_a is empty; none when both are.
  DosFiles(std::filesystem::path drive_a, std::vector<MemoryFile> memory_files = {});
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  DosResult open(std::string_view path, uint8_t access);  // 3Dh: the handle
  DosResult read(uint16_t handle, std::span<uint8_t> out);  // 3Fh: bytes read
  DosResult close(uint16_t handle);                        // 3Eh
  bool is_device(uint16_t handle) const { return handle < first_file_handle; }
  bool is_file(uint16_t handle) const;
  int open_count() const;
  uint64_t size(uint16_t handle) const;  // of an open file; 0 for anything else

 private:
  std::filesystem::path drive_a_;
  std::vector<MemoryFile> memory_files_;
  std::array<std::unique_ptr<DriveFile>, handle_count> files_;  // per handle, null = free
};

}  // namespace zav::machine
