#include "machine/firmware/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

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
  if (is_device_name(upper_base)) return {};
  return extension.empty() ? upper_base : upper_base + "." + ascii_upper(extension);
}

namespace fs = std::filesystem;

std::string what_is(fs::file_type type) {
  switch (type) {
    case fs::file_type::symlink: return "is a symbolic link, which drive A: does not follow";
    case fs::file_type::directory: return "is a folder";
    case fs::file_type::fifo: return "is a FIFO, not a plain file";
    case fs::file_type::block:
    case fs::file_type::character: return "is a device, not a plain file";
    case fs::file_type::socket: return "is a socket, not a plain file";
    default: return "is not a plain file";
  }
}

// "permission denied" as such, after what could not be done; the system's words for the rest.
std::string permission_or(const std::error_code& error, const std::string& what) {
  return what + (error == std::errc::permission_denied ? "permission denied" : error.message());
}

// The entries of folder whose names are `name` (upper case) in any case, in byte order; empty
// with `error` set when the folder cannot be listed.
std::vector<fs::path> entries_named(const fs::path& folder, const std::string& name,
                                    std::error_code& error) {
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (ascii_upper(it->path().filename().string()) == name) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Why the entries named `name` in folder are no file (or, short of the last name, no folder)
// that drive A: opens; empty words when one is.
OpenFailure describe_entries(const fs::path& folder, const std::string& name,
                             std::string_view asked, bool last) {
  std::error_code error;
  const std::vector<fs::path> found = entries_named(folder, name, error);
  if (error) return {folder.string(), permission_or(error, "the folder cannot be read: ")};
  if (found.empty()) {
    return {(folder / std::string(asked)).string(),
            last ? "no such file (looked for in any case)" : "no such folder (looked for in any case)"};
  }
  OpenFailure why;
  for (const fs::path& entry : found) {
    const fs::file_status status = fs::symlink_status(entry, error);
    std::string words;
    if (error) {
      words = permission_or(error, "");
    } else if (status.type() == fs::file_type::regular && last) {
      // A plain file that would not open: its permissions, or it changed under the lookup.
      std::FILE* file = std::fopen(entry.string().c_str(), "rb");
      if (file != nullptr) {
        std::fclose(file);
        return {};
      }
      words = errno == EACCES ? "permission denied" : std::strerror(errno);
    } else if (status.type() == fs::file_type::directory && !last) {
      return {};
    } else {
      words = what_is(status.type());
    }
    // Several entries under the name in different cases: each one and why.
    if (why.where.empty()) {
      why = {entry.string(), words};
    } else {
      why.words += "; " + entry.string() + ": " + words;
    }
  }
  return why;
}

}  // namespace

OpenFailure describe_open_failure(const fs::path& drive_a, std::string_view path) {
  std::vector<std::string> names;
  if (parse_dos_path(path, names) != 0) return {std::string(path), "not a name drive A: takes"};
  std::error_code error;
  const fs::file_status status = fs::status(drive_a, error);
  if (error == std::errc::permission_denied) return {drive_a.string(), "permission denied"};
  if (!fs::exists(status)) return {drive_a.string(), "no such folder"};
  if (!fs::is_directory(status)) return {drive_a.string(), "is not a folder"};
  // The names as the program wrote them, for the message.
  std::vector<std::string_view> asked;
  for (std::string_view rest = path.substr(path.size() >= 2 && path[1] == ':' ? 2 : 0); !rest.empty();) {
    const std::size_t cut = rest.find_first_of("\\/");
    if (cut != 0) asked.push_back(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  fs::path folder = drive_a;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    OpenFailure why = describe_entries(folder, names[i], asked[i], last);
    if (!why.words.empty() || last) return why;
    for (const fs::path& entry : entries_named(folder, names[i], error)) {
      if (fs::symlink_status(entry, error).type() == fs::file_type::directory) {
        folder = entry;
        break;
      }
    }
  }
  return {};
}

fs::path host_path_of(const fs::path& drive_a, std::string_view name) {
  std::error_code error;
  for (const fs::path& entry : entries_named(drive_a, ascii_upper(name), error)) {
    if (fs::symlink_status(entry, error).type() == fs::file_type::regular) return entry;
  }
  return drive_a / std::string(name);
}

uint16_t parse_dos_path(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (path.size() > DosFiles::max_path) return dos_error::file_not_found;
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'A' && path[0] != 'a') return dos_error::file_not_found;
    path.remove_prefix(2);
  }
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (!path.empty() && separator(path.front())) path.remove_prefix(1);  // from the root
  // The current directory of drive A: is always its root.
  while (true) {
    const auto length = static_cast<std::size_t>(
        std::find_if(path.begin(), path.end(), separator) - path.begin());
    const std::string name = checked_name(path.substr(0, length));
    if (name.empty()) {
      names.clear();
      return dos_error::file_not_found;
    }
    names.push_back(name);
    if (length == path.size()) return 0;
    path.remove_prefix(length + 1);
  }
}

DosFiles::DosFiles(std::filesystem::path drive_a, std::vector<MemoryFile> memory_files)
    : drive_a_(std::move(drive_a)), memory_files_(std::move(memory_files)) {}

DosFiles::~DosFiles() = default;

bool DosFiles::is_file(uint16_t handle) const {
  return handle >= first_file_handle && handle < handle_count && files_[handle] != nullptr;
}

int DosFiles::open_count() const {
  return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                        [](const auto& file) { return file != nullptr; }));
}

DosResult DosFiles::open(std::string_view path, uint8_t access) {
  const uint8_t mode = access & 0x07;  // the sharing bits do not matter on a single machine
  if (mode > 2) return {false, dos_error::invalid_access_code};
  const auto free_slot = std::find(files_.begin() + first_file_handle, files_.end(), nullptr);
  if (free_slot == files_.end()) return {false, dos_error::too_many_open_files};

  std::vector<std::string> names;
  if (const uint16_t error = parse_dos_path(path, names); error != 0) return {false, error};
  DriveLookup found;
  if (!drive_a_.empty()) {
    found = open_host_file(drive_a_, names);
  } else if (!memory_files_.empty()) {
    found = open_memory_file(memory_files_, names);
  } else {
    return {false, dos_error::file_not_found};
  }
  if (found.file == nullptr) return {false, found.error};
  if (mode != 0) return {false, dos_error::access_denied};  // drive A: is read only
  *free_slot = std::move(found.file);
  return {true, static_cast<uint16_t>(free_slot - files_.begin())};
}

DosResult DosFiles::read(uint16_t handle, std::span<uint8_t> out) {
  if (is_device(handle)) return {true, 0};  // no input waits on the standard devices
  if (!is_file(handle)) return {false, dos_error::invalid_handle};
  const std::optional<std::size_t> done = files_[handle]->read(out);
  if (!done) return {false, dos_error::access_denied};
  return {true, static_cast<uint16_t>(*done)};
}

uint64_t DosFiles::size(uint16_t handle) const {
  return is_file(handle) ? files_[handle]->size() : 0;
}

DosResult DosFiles::close(uint16_t handle) {
  if (is_device(handle)) return {true, 0};  // the standard devices stay open
  if (!is_file(handle)) return {false, dos_error::invalid_handle};
  files_[handle].reset();
  return {true, 0};
}

}  // namespace zav::machine
