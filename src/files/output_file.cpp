#include "files/output_file.h"

#include "files/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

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

std::string output_target_problem(const fs::path& given) {
  Target target;
  return check(given, target);
}

std::string write_output_file(const fs::path& given, std::span<const uint8_t> bytes) {
  Target target;
  if (std::string problem = check(given, target); !problem.empty()) return problem;
  const fs::path dir = folder_of(target.path);
  const std::string name = target.path.filename().string();

  const Descriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return "cannot open its folder " + dir.string() + ": " + error_text(errno);

  // A new file gets what the umask allows, as any other new file would; a file that is
  // replaced keeps its permissions and, where we may, its owner.
  std::string temp_name;
  Descriptor file(create_temporary(folder.get(), name, target.st ? 0600 : 0666, temp_name));
  if (file.get() < 0)
    return "cannot create a new file in its folder " + dir.string() + ": " + error_text(errno);

  const auto give_up = [&](const std::string& why) {
    const int error = errno;
    ::unlinkat(folder.get(), temp_name.c_str(), 0);
    return why + error_text(error) + "; " + (target.st ? "left as it was" : "nothing written");
  };
  if (target.st) {
    if (target.st->st_uid != ::geteuid() || target.st->st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(file.get(), target.st->st_uid, target.st->st_gid);
    }
    if (::fchmod(file.get(), target.st->st_mode & 07777) != 0)
      return give_up("cannot set its permissions: ");
  }
  if (!write_all(file.get(), bytes)) return give_up("");
  if (::fsync(file.get()) != 0) return give_up("");
  if (file.close() != 0) return give_up("");

  // The target may have changed since it was looked at: never rename over anything else than
  // a regular file or nothing.
  struct stat now {};
  if (::fstatat(folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
    ::unlinkat(folder.get(), temp_name.c_str(), 0);
    return S_ISLNK(now.st_mode) ? "it became a link while it was written; left as it is"
                                : "it became " + kind_of(now.st_mode) +
                                      " while it was written; left as it is";
  }
  if (::renameat(folder.get(), temp_name.c_str(), folder.get(), name.c_str()) != 0)
    return give_up("cannot put the new file in its place: ");
  ::fsync(folder.get());  // the rename itself on the disk; a folder that cannot is no fault
  return {};
}

}  // namespace zav::files
