#include "machine/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zav::machine {
namespace {

constexpr std::size_t max_base = 8;
constexpr std::size_t max_extension = 3;

bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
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
  const std::string upper_base = upper(base);
  if (is_device_name(upper_base)) return {};
  return extension.empty() ? upper_base : upper_base + "." + upper(extension);
}

// A host descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

enum class EntryKind : uint8_t { none, file, folder };

// The entry of the directory whose name in upper case is `name`, if it is a plain file or a
// folder (never a link). When several entries match, the first in byte order is taken.
EntryKind find_entry(int dir_fd, const std::string& name, std::string& host_name) {
  const int listing_fd = ::dup(dir_fd);
  if (listing_fd < 0) return EntryKind::none;
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    ::close(listing_fd);
    return EntryKind::none;
  }
  ::rewinddir(dir);
  EntryKind kind = EntryKind::none;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name.size() != name.size() || upper(entry_name) != name) continue;
    if (kind != EntryKind::none && entry_name >= host_name) continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      kind = EntryKind::file;
    } else if (S_ISDIR(st.st_mode)) {
      kind = EntryKind::folder;
    } else {
      continue;
    }
    host_name = entry_name;
  }
  ::closedir(dir);
  return kind;
}

}  // namespace

uint16_t parse_dos_path(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (path.size() > DosFiles::max_path) return dos_error::file_not_found;
  if (path.size() >= 2 && path[1] == ':') {
    if (upper(path[0]) != 'A') return dos_error::file_not_found;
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

DosFiles::DosFiles(std::filesystem::path drive_a) : drive_a_(std::move(drive_a)) { fds_.fill(-1); }

DosFiles::~DosFiles() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool DosFiles::is_file(uint16_t handle) const {
  return handle >= first_file_handle && handle < handle_count && fds_[handle] >= 0;
}

int DosFiles::open_count() const {
  return static_cast<int>(std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; }));
}

DosResult DosFiles::open(std::string_view path, uint8_t access) {
  const uint8_t mode = access & 0x07;  // the sharing bits do not matter on a single machine
  if (mode > 2) return {false, dos_error::invalid_access_code};
  const auto free_slot = std::find(fds_.begin() + first_file_handle, fds_.end(), -1);
  if (free_slot == fds_.end()) return {false, dos_error::too_many_open_files};

  std::vector<std::string> names;
  if (const uint16_t error = parse_dos_path(path, names); error != 0) return {false, error};
  if (drive_a_.empty()) return {false, dos_error::file_not_found};

  Descriptor dir(::open(drive_a_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return {false, dos_error::file_not_found};
  std::string host_name;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (find_entry(dir.get(), names[i], host_name) != EntryKind::folder) {
      return {false, dos_error::path_not_found};
    }
    Descriptor sub(::openat(dir.get(), host_name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.get() < 0) return {false, dos_error::path_not_found};
    dir = std::move(sub);
  }
  switch (find_entry(dir.get(), names.back(), host_name)) {
    case EntryKind::none: return {false, dos_error::file_not_found};
    case EntryKind::folder: return {false, dos_error::access_denied};
    case EntryKind::file: break;
  }
  if (mode != 0) return {false, dos_error::access_denied};  // drive A: is read only

  // O_NONBLOCK: should the entry have been swapped for a pipe since the listing, the open
  // must not hang; the type is checked again on what was opened.
  Descriptor file(::openat(dir.get(), host_name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    return {false, errno == EACCES ? dos_error::access_denied : dos_error::file_not_found};
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return {false, dos_error::file_not_found};
  }
  *free_slot = file.release();
  return {true, static_cast<uint16_t>(free_slot - fds_.begin())};
}

DosResult DosFiles::read(uint16_t handle, std::span<uint8_t> out) {
  if (is_device(handle)) return {true, 0};  // no input waits on the standard devices
  if (!is_file(handle)) return {false, dos_error::invalid_handle};
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fds_[handle], out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {false, dos_error::access_denied};
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {true, static_cast<uint16_t>(done)};
}

uint64_t DosFiles::size(uint16_t handle) const {
  struct stat st{};
  if (!is_file(handle) || ::fstat(fds_[handle], &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

DosResult DosFiles::close(uint16_t handle) {
  if (is_device(handle)) return {true, 0};  // the standard devices stay open
  if (!is_file(handle)) return {false, dos_error::invalid_handle};
  ::close(fds_[handle]);
  fds_[handle] = -1;
  return {true, 0};
}

}  // namespace zav::machine
