#include "files/output_file.h"

#include "files/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace zav::files {

namespace {

namespace fs = std::filesystem;

// Links followed at most, as the kernel does, so that a loop of links ends.
constexpr int max_links = 40;

std::string error_text(int error) { return std::strerror(error); }

// A descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, for its error: a write may report a full disk only at close.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// The target after its links: the path that will be written, and what is there now.
struct Target {
  fs::path path;                  // no link in its last name
  std::optional<struct stat> st;  // empty: nothing there yet
  bool through_link = false;
};

// Follows links in the last name of the path. Empty error: found (or nothing there).
std::string resolve(const fs::path& given, Target& target) {
  fs::path path = given;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return error_text(errno);
      target.path = path;
      target.st.reset();
      return {};
    }
    if (!S_ISLNK(st.st_mode)) {
      target.path = path;
      target.st = st;
      return {};
    }
    if (hops == max_links) return "too many levels of symbolic links";
    std::string buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return error_text(errno);
    if (static_cast<std::size_t>(length) >= buffer.size()) return "a link that changed while read";
    buffer.resize(static_cast<std::size_t>(length));
    const fs::path next(buffer);
    path = next.is_absolute() ? next : path.parent_path() / next;
    target.through_link = true;
  }
}

std::string refusal(const Target& target) {
  const std::string kind = kind_of(target.st->st_mode);
  if (target.through_link)
    return "it is a link to " + target.path.string() + ", " + kind +
           ", not a regular file; left as it is";
  return "it is " + kind + ", not a regular file; left as it is";
}

fs::path folder_of(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Finds the target and checks that it may be written. Empty when it may.
std::string check(const fs::path& given, Target& target) {
  if (given.empty()) return "no file name";
  if (const std::string error = resolve(given, target); !error.empty()) return error;
  if (target.path.filename().empty() || target.path.filename() == "." ||
      target.path.filename() == "..")
    return "it is a folder, not a regular file; left as it is";
  if (target.st && !S_ISREG(target.st->st_mode)) return refusal(target);
  struct stat folder {};
  const fs::path dir = folder_of(target.path);
  if (::stat(dir.c_str(), &folder) != 0)
    return "its folder " + dir.string() + " cannot be used: " + error_text(errno);
  if (!S_ISDIR(folder.st_mode)) return "its folder " + dir.string() + " is not a folder";
  return {};
}

// The folder, opened once. One that may be written and searched but not read is still opened,
// for the names in it (only its flush to the disk is then given up).
int open_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A new file named after the target beside it (".NAME.NNNN"), created exclusively: never an
// existing file, never through a link.
int create_temporary(int dir_fd, const std::string& name, mode_t mode, std::string& temp_name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^
                              static_cast<unsigned long>(::getpid()) << 20 ^
                              static_cast<unsigned long>(attempt) << 12;
    temp_name = "." + name + "." + std::to_string(tag % 1000000007ul);
    const int fd = ::openat(dir_fd, temp_name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

OutputTarget::OutputTarget(fs::path target) : given_(std::move(target)) {
  Target found;
  problem_ = check(given_, found);
  if (!problem_.empty()) return;
  resolved_ = found.path;
  name_ = found.path.filename().string();
  const fs::path dir = folder_of(found.path);
  folder_ = open_folder(dir);
  if (folder_ < 0) {
    problem_ = "cannot open its folder " + dir.string() + ": " + error_text(errno);
    return;
  }
  if (found.st) {
    existed_ = true;
    device_ = found.st->st_dev;
    inode_ = found.st->st_ino;
    owner_ = found.st->st_uid;
    group_ = found.st->st_gid;
    mode_ = found.st->st_mode;
  }
}

OutputTarget::~OutputTarget() {
  if (folder_ >= 0) ::close(folder_);
}

std::string OutputTarget::changed() const {
  // The name as given, followed again as at the first look (reading only): it must still lead
  // to the same name in the same folder.
  Target now;
  if (const std::string error = resolve(given_, now); !error.empty())
    return error + "; left as it is";
  struct stat then_folder {}, now_folder {};
  const bool same_folder = ::fstat(folder_, &then_folder) == 0 &&
                           ::stat(folder_of(now.path).c_str(), &now_folder) == 0 &&
                           then_folder.st_dev == now_folder.st_dev &&
                           then_folder.st_ino == now_folder.st_ino;
  if (now.path == resolved_ && !same_folder)
    return "its folder " + folder_of(resolved_).string() +
           " is another folder now than when it was first looked at; left as it is";
  if (now.path != resolved_) {
    if (now.through_link)
      return "it is a link to " + now.path.string() +
             " now, put there since it was first looked at; left as it is";
    return "it leads to " + now.path.string() + " now, not to " + resolved_.string() +
           " as when it was first looked at; left as it is";
  }
  // What the name in the folder holds: nothing, or the file that was there at the first look.
  struct stat st {};
  if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISLNK(st.st_mode)) return "it became a link since it was first looked at; left as it is";
  if (!S_ISREG(st.st_mode))
    return "it is " + kind_of(st.st_mode) + " now, not a regular file; left as it is";
  if (!existed_ || st.st_dev != device_ || st.st_ino != inode_)
    return "another file was put in its place since it was first looked at; left as it is";
  return {};
}

std::string OutputTarget::write(std::span<const uint8_t> bytes) const {
  if (!problem_.empty()) return problem_;
  if (std::string change = changed(); !change.empty()) return change;

  // A new file gets what the umask allows, as any other new file would; a file that is
  // replaced keeps its permissions and, where we may, its owner.
  std::string temp_name;
  Descriptor file(create_temporary(folder_, name_, existed_ ? 0600 : 0666, temp_name));
  if (file.get() < 0)
    return "cannot create a new file in its folder " + folder_of(resolved_).string() + ": " +
           error_text(errno);

  const auto give_up = [&](const std::string& why) {
    const int error = errno;
    ::unlinkat(folder_, temp_name.c_str(), 0);
    return why + error_text(error) + "; " + (existed_ ? "left as it was" : "nothing written");
  };
  if (existed_) {
    if (owner_ != ::geteuid() || group_ != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(file.get(), owner_, group_);
    }
    if (::fchmod(file.get(), mode_ & 07777) != 0) return give_up("cannot set its permissions: ");
  }
  if (!write_all(file.get(), bytes)) return give_up("");
  if (::fsync(file.get()) != 0) return give_up("");
  if (file.close() != 0) return give_up("");

  // The target may have changed while it was written. Whatever changes after this look, the
  // rename below replaces only the name in the folder, never what a link there names.
  if (std::string change = changed(); !change.empty()) {
    ::unlinkat(folder_, temp_name.c_str(), 0);
    return change;
  }
  if (::renameat(folder_, temp_name.c_str(), folder_, name_.c_str()) != 0)
    return give_up("cannot put the new file in its place: ");
  ::fsync(folder_);  // the rename itself on the disk; a folder that cannot is no fault
  return {};
}

std::string output_target_problem(const fs::path& target) { return OutputTarget(target).problem(); }

std::string write_output_file(const fs::path& target, std::span<const uint8_t> bytes) {
  return OutputTarget(target).write(bytes);
}

}  // namespace zav::files
