/*
 * Turns a DOS path into a list of checked, upper-case names and keeps the open files behind
 * numeric handles. Opening a file parses its path, looks the names up in the host folder or among
 * the memory files, and stores the result in the first free slot, whose index becomes the handle.
 * Reading, sizing and closing then go from the handle back to that slot.
 */
#include "machine/dos_files.h"

#include <algorithm>

namespace zav::machine {
namespace {

constexpr std::size_t max_base = 8;
constexpr std::size_t max_extension = 3;

bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool is_device_name(std::string_view base) {
  static constexpr std::array<std::string_view, 11> devices{
      "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  return std::find(devices.begin(), devices.end(), base) != devices.end();
}

// One name of a path, checked and put in upper case ("NAME.EXT", or "NAME" without an
// extension). Empty when the name may not be used.
std::string checked_name(std::string_view name) {
  // The split is at the first dot, so "A.B.C" has the extension "B.C" and fails on its second dot.
  // "." and ".." have an empty base and are refused, which keeps a path from climbing; "NAME."
  // becomes "NAME".
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > max_base || extension.size() > max_extension) return {};
  if (!std::all_of(base.begin(), base.end(), is_name_char) ||
      !std::all_of(extension.begin(), extension.end(), is_name_char)) {
    return {};
  }
  const std::string upper_base = ascii_upper(base);
  // Only the base is compared, after upper-casing, so "con.txt" is refused as well as "CON".
  if (is_device_name(upper_base)) return {};
  return extension.empty() ? upper_base : upper_base + "." + ascii_upper(extension);
}

}  // namespace

uint16_t parse_dos_path(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (path.size() > DosFiles::max_path) return dos_error::file_not_found;
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'A' && path[0] != 'a') return dos_error::file_not_found;
    path.remove_prefix(2);
  }
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  // Only one leading separator is dropped. An empty path, a doubled separator or a trailing one
  // leaves an empty name, which the loop refuses.
  if (!path.empty() && separator(path.front())) path.remove_prefix(1);  // from the root
  // The current directory of drive A: is always its root.
  while (true) {
    const auto length = static_cast<std::size_t>(
        std::find_if(path.begin(), path.end(), separator) - path.begin());
    const std::string name = checked_name(path.substr(0, length));
    if (name.empty()) {
      // A failure on a later name must not leave the earlier ones behind as a partial path.
      names.clear();
      return dos_error::file_not_found;
    }
    names.push_back(name);
    // The last name has no separator after it: "a:\data\x.bft" ends here with DATA and X.BFT.
    if (length == path.size()) return 0;
    path.remove_prefix(length + 1);
  }
}

DosFiles::DosFiles(std::filesystem::path drive_a, std::vector<MemoryFile> memory_files)
    : drive_a_(std::move(drive_a)), memory_files_(std::move(memory_files)) {}

DosFiles::~DosFiles() = default;

bool DosFiles::is_file(uint16_t handle) const {
  // The range is tested before the index, so any 16-bit handle may be passed in.
  return handle >= first_file_handle && handle < handle_count && files_[handle] != nullptr;
}

int DosFiles::open_count() const {
  return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                        [](const auto& file) { return file != nullptr; }));
}

DosResult DosFiles::open(std::string_view path, uint8_t access) {
  const uint8_t mode = access & 0x07;  // the sharing bits do not matter on a single machine
  if (mode > 2) return {false, dos_error::invalid_access_code};
  // The slot is filled only at the very end, so a failed open leaves the table as it was.
  const auto free_slot = std::find(files_.begin() + first_file_handle, files_.end(), nullptr);
  if (free_slot == files_.end()) return {false, dos_error::too_many_open_files};

  std::vector<std::string> names;
  if (const uint16_t error = parse_dos_path(path, names); error != 0) return {false, error};
  DriveLookup found;
  // A host folder takes precedence: memory files are consulted only when no folder is set.
  if (!drive_a_.empty()) {
    found = open_host_file(drive_a_, names);
  } else if (!memory_files_.empty()) {
    // The reader refers to the bytes in memory_files_ without copying them, so they must stay
    // unchanged while it is open.
    found = open_memory_file(memory_files_, names);
  } else {
    return {false, dos_error::file_not_found};
  }
  if (found.file == nullptr) return {false, found.error};
  // Tested after the lookup, so opening a missing file for writing reports the lookup's error; a
  // file that was found is closed again on return.
  if (mode != 0) return {false, dos_error::access_denied};  // drive A: is read only
  *free_slot = std::move(found.file);
  return {true, static_cast<uint16_t>(free_slot - files_.begin())};
}

DosResult DosFiles::read(uint16_t handle, std::span<uint8_t> out) {
  if (is_device(handle)) return {true, 0};  // no input waits on the standard devices
  if (!is_file(handle)) return {false, dos_error::invalid_handle};
  const std::optional<std::size_t> done = files_[handle]->read(out);
  if (!done) return {false, dos_error::access_denied};
  // The count must fit 16 bits, so out may hold at most 65535 bytes. At the end of the file this
  // is a success with 0.
  return {true, static_cast<uint16_t>(*done)};
}

uint64_t DosFiles::size(uint16_t handle) const {
  // 0 stands for an empty file as well as for a handle with no open file.
  return is_file(handle) ? files_[handle]->size() : 0;
}

DosResult DosFiles::close(uint16_t handle) {
  if (is_device(handle)) return {true, 0};  // the standard devices stay open
  if (!is_file(handle)) return {false, dos_error::invalid_handle};
  // Destroying the file releases what it holds on the host and frees the slot, so a later open may
  // give out the same handle.
  files_[handle].reset();
  return {true, 0};
}

}  // namespace zav::machine
