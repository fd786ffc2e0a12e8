// Drive A: on a host folder, on a POSIX system: every step of the path is opened relative to
// the folder above it (openat, O_NOFOLLOW), so that nothing outside the folder can be reached,
// even when the folder changes under the lookup.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/firmware/dos_files.h"
#include "machine/drive/drive_files.h"

namespace zav::machine {
namespace {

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

class DescriptorFile final : public DriveFile {
 public:
  explicit DescriptorFile(Descriptor&& fd) { fd_ = std::move(fd); }
  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd_.get(), out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }
  uint64_t size() const override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
  }

 private:
  Descriptor fd_;
};

// What DOS says where the host could not open something: the process out of descriptors is
// DOS's own "too many open files", not a file that is not there.
uint16_t dos_error_for(int host_errno) {
  switch (host_errno) {
    case EACCES:
    case EPERM: return dos_error::access_denied;
    case EMFILE:
    case ENFILE: return dos_error::too_many_open_files;
    default: return dos_error::file_not_found;
  }
}

enum class EntryKind : uint8_t { none, file, folder, unlisted };

// The entry of the directory whose name in upper case is `name`, if it is a plain file or a
// folder (never a link). When several entries match, the first in byte order is taken.
// unlisted: the directory could not be read, with the host's errno in listing_errno.
EntryKind find_entry(int dir_fd, const std::string& name, std::string& host_name,
                     int& listing_errno) {
  const int listing_fd = ::dup(dir_fd);
  if (listing_fd < 0) {
    listing_errno = errno;
    return EntryKind::unlisted;
  }
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    listing_errno = errno;
    ::close(listing_fd);
    return EntryKind::unlisted;
  }
  ::rewinddir(dir);
  EntryKind kind = EntryKind::none;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name.size() != name.size() || ascii_upper(entry_name) != name) continue;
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

DriveLookup open_host_file(const std::filesystem::path& root, const std::vector<std::string>& names) {
  Descriptor dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return {nullptr, dos_error_for(errno)};
  std::string host_name;
  int listing_errno = 0;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const EntryKind kind = find_entry(dir.get(), names[i], host_name, listing_errno);
    if (kind == EntryKind::unlisted) return {nullptr, dos_error_for(listing_errno)};
    if (kind != EntryKind::folder) return {nullptr, dos_error::path_not_found};
    Descriptor sub(::openat(dir.get(), host_name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.get() < 0) {
      const uint16_t error = dos_error_for(errno);
      return {nullptr, error == dos_error::file_not_found ? uint16_t{dos_error::path_not_found} : error};
    }
    dir = std::move(sub);
  }
  switch (find_entry(dir.get(), names.back(), host_name, listing_errno)) {
    case EntryKind::none: return {nullptr, dos_error::file_not_found};
    case EntryKind::folder: return {nullptr, dos_error::access_denied};
    case EntryKind::unlisted: return {nullptr, dos_error_for(listing_errno)};
    case EntryKind::file: break;
  }

  // O_NONBLOCK: should the entry have been swapped for a pipe since the listing, the open
  // must not hang; the type is checked again on what was opened.
  Descriptor file(::openat(dir.get(), host_name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return {nullptr, dos_error_for(errno)};
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return {nullptr, dos_error::file_not_found};
  }
  return {std::make_unique<DescriptorFile>(std::move(file)), 0};
}

}  // namespace zav::machine

#endif
