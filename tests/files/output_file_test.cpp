// Output files onto every kind of target, written by zav (--screenshot) and by bfnt (-o): what
// the target is before and after, the exit status, the message, and that no temporary file is
// left beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/output_file.h"
#include "support/normal_user.h"
#include "support/temp_folder.h"

namespace zav::files {
namespace {

namespace fs = std::filesystem;
using zav::test::TempFolder;

// A small tmpfs of our own, for a filesystem that is full or read only. Needs the right to
// mount (root in a container may have it or not).
class Tmpfs {
 public:
  explicit Tmpfs(const fs::path& at, const char* options) : at_(at) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool make_read_only() {
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// What is at a path, without following a link: its kind, and the content of a file (or, for
// a link, where it points).
struct Seen {
  std::string kind;  // "none", "file", "link", "fifo", "char", "dir", "other"
  std::string content;
  dev_t device = 0;
  bool operator==(const Seen&) const = default;
};

Seen look(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {"none", "", 0};
  if (S_ISREG(st.st_mode)) return {"file", read_text(path), 0};
  if (S_ISLNK(st.st_mode)) return {"link", fs::read_symlink(path).string(), 0};
  if (S_ISFIFO(st.st_mode)) return {"fifo", "", 0};
  if (S_ISCHR(st.st_mode)) return {"char", "", st.st_rdev};
  if (S_ISDIR(st.st_mode)) return {"dir", "", 0};
  return {"other", "", 0};
}

struct Outcome {
  int status = -1;  // -1: killed, or did not end by itself
  std::string err;
};

// Runs argv with no input, standard error kept; ends it after `limit`.
Outcome run(std::vector<std::string> argv, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  TempFolder scratch;
  const fs::path err_path = scratch.path() / "err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() - start > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      return {-1, read_text(err_path) + "(killed: did not end in time)"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, read_text(err_path)};
}

// A program that writes an output file, and how it says no.
struct Writer {
  std::string name;
  std::function<std::vector<std::string>(const fs::path&)> argv;
  int refused_status;
  std::string magic;  // how the file it writes begins
};

std::vector<Writer> writers() {
  std::vector<Writer> list;
  list.push_back({"bfnt",
                  [](const fs::path& target) {
                    return std::vector<std::string>{BFNT_TOOL, "text",
                                                    std::string(PATTERN_SET_DIR) + "/zav16.bft",
                                                    "-o", target.string()};
                  },
                  2, "size 16 16\n"});
#ifdef ZAV_EXECUTABLE
  list.push_back({"zav",
                  [](const fs::path& target) {
                    return std::vector<std::string>{
                        ZAV_EXECUTABLE, "--headless", "--fast", "--frames", "3", "--data",
                        PATTERN_SET_DIR, "--time", "1993-04-01 12:00:00", "--screenshot",
                        target.string()};
                  },
                  1, "\x89PNG\r\n\x1a\n"});
#endif
  return list;
}

// One kind of target: how to make it in a folder, and what must become of it.
struct TargetCase {
  std::string what;
  std::function<void(const fs::path& dir)> make;  // makes dir/"target" (and what it needs)
  bool written;                // the program writes it (status 0) or refuses it
  std::string reason;          // for a refusal: a piece of the message
  std::string written_at = "target";  // the file that receives the new content
};

void expect_outcome(const Writer& writer, const TargetCase& c, const fs::path& dir) {
  const fs::path target = dir / "target";
  c.make(dir);
  const std::set<std::string> names_before = names_in(dir);
  const Seen before = look(target);
  const Seen written_before = look(dir / c.written_at);

  const Outcome o = run(writer.argv(target));
  const std::string where = writer.name + ", " + c.what + ": " + o.err;
  std::set<std::string> names_after = names_in(dir);
  if (c.written) {
    EXPECT_EQ(o.status, 0) << where;
    const Seen now = look(dir / c.written_at);
    EXPECT_EQ(now.kind, "file") << where;
    EXPECT_EQ(now.content.rfind(writer.magic, 0), 0u) << where;
    if (c.written_at != "target") {
      EXPECT_EQ(look(target), before) << where << " (the link stays)";
    }
    names_after.erase(c.written_at);
    std::set<std::string> expected = names_before;
    expected.erase(c.written_at);
    EXPECT_EQ(names_after, expected) << where << " (no temporary file left)";
  } else {
    EXPECT_EQ(o.status, writer.refused_status) << where;
    EXPECT_EQ(look(target), before) << where;
    EXPECT_EQ(look(dir / c.written_at), written_before) << where;
    EXPECT_NE(o.err.find(target.string()), std::string::npos) << where << " (names the file)";
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << where;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << where << " (one line)";
    EXPECT_EQ(names_after, names_before) << where << " (no temporary file left)";
  }
}

TEST(OutputFiles, EveryKindOfTargetIsWrittenWholeOrLeftAsItWas) {
  const auto file = [](const std::string& name) {
    return [name](const fs::path& dir) { write_text(dir / name, "old content\n"); };
  };
  const TargetCase cases[] = {
      {"a regular file", file("target"), true, ""},
      {"a new path", [](const fs::path&) {}, true, ""},
      {"a link to a file",
       [&](const fs::path& dir) {
         file("real")(dir);
         fs::create_symlink("real", dir / "target");
       },
       true, "", "real"},
      {"a link to a file not there yet",
       [](const fs::path& dir) { fs::create_symlink("real", dir / "target"); }, true, "", "real"},
      {"a device node",
       [](const fs::path& dir) {
         ASSERT_EQ(::mknod((dir / "target").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0)
             << std::strerror(errno);
       },
       false, "character device"},
      {"a link to a device node",
       [](const fs::path& dir) {
         ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0)
             << std::strerror(errno);
         fs::create_symlink("null", dir / "target");
       },
       false, "character device", "null"},
      {"a FIFO", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "target").c_str(), 0644), 0); },
       false, "FIFO"},
      {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "target"); }, false,
       "folder"},
  };
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes need root to be made";
  for (const Writer& writer : writers())
    for (const TargetCase& c : cases) {
      TempFolder dir;
      expect_outcome(writer, c, dir.path());
    }
}

TEST(OutputFiles, ReadOnlyAndFullFilesystemsLeaveTheOldFile) {
  for (const Writer& writer : writers()) {
    {
      TempFolder dir;
      Tmpfs fs(dir.path() / "ro", "size=256k");
      if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << fs.error() << ")";
      const TargetCase c{"a read-only folder",
                         [&](const fs::path& d) {
                           write_text(d / "target", "old content\n");
                           ASSERT_TRUE(fs.make_read_only());
                         },
                         false, "Read-only file system"};
      expect_outcome(writer, c, dir.path() / "ro");
    }
    {
      TempFolder dir;
      Tmpfs fs(dir.path() / "full", "size=64k");
      if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << fs.error() << ")";
      const TargetCase c{"a full filesystem",
                         [](const fs::path& d) {
                           write_text(d / "target", "old content\n");
                           // Fill what is left.
                           std::ofstream filler(d / "filler", std::ios::binary);
                           const std::string block(4096, 'x');
                           for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
                         },
                         false, "No space left on device"};
      expect_outcome(writer, c, dir.path() / "full");
    }
  }
}

// The writer in this process: what the programs rest on, with the cases a program cannot
// easily make.
TEST(OutputFiles, WriterKeepsPermissionsAndRefusesLinksLoopsAndMissingFolders) {
  TempFolder dir;
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  const fs::path kept = dir.path() / "kept";
  write_text(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  EXPECT_EQ(write_output_file(kept, bytes), "");
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
  EXPECT_EQ(read_text(kept), "new");

  fs::create_symlink("loop_b", dir.path() / "loop_a");
  fs::create_symlink("loop_a", dir.path() / "loop_b");
  EXPECT_NE(write_output_file(dir.path() / "loop_a", bytes).find("symbolic links"), std::string::npos);
  EXPECT_NE(write_output_file(dir.path() / "none" / "x", bytes).find("its folder"), std::string::npos);
  EXPECT_NE(output_target_problem(dir.path()).find("folder"), std::string::npos);
  EXPECT_EQ(output_target_problem(dir.path() / "fresh"), "");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"kept", "loop_a", "loop_b"}));
}

// A folder in which anyone may make names, as /tmp is (sticky, world-writable), and a file
// elsewhere that only its owner may write, as /etc/passwd is. What is made in the folder is made
// by a normal user (nobody, when the suite runs as root), who must not get the writer to
// replace the victim.
struct SharedFolder {
  TempFolder root;
  fs::path dir = root.path() / "shared";
  fs::path victim = root.path() / "victim";
  SharedFolder() {
    fs::create_directory(dir);
    ::chmod(root.path().c_str(), 0755);
    ::chmod(dir.c_str(), 01777);
    write_text(victim, "victim\n");
    ::chmod(victim.c_str(), 0644);
  }
  // Runs step as the normal user; false when it failed or could not be run.
  static bool as_user(const std::function<bool()>& step) {
    return zav::test::as_normal_user(step).value_or(false);
  }
};

bool make_file(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "old content\n";
  return static_cast<bool>(out.flush());
}
bool make_link(const char* to, const fs::path& at) {
  return ::symlink(to, at.c_str()) == 0;
}

// The target changes between the first look and the write, in every way that would make a
// writer that looks again replace something else: refused, nothing replaced, nothing left.
TEST(OutputFiles, TargetSwappedAfterTheFirstLookIsNotWrittenThrough) {
  struct SwapCase {
    std::string what;
    std::function<bool(const SharedFolder&)> before, after;  // run as the normal user
    std::string reason;  // empty: written
  };
  const auto target = [](const SharedFolder& f) { return f.dir / "u.png"; };
  const auto victim_link = [&](const SharedFolder& f) {
    return make_link(f.victim.c_str(), target(f));
  };
  const SwapCase cases[] = {
      {"a file, then a link to the victim",
       [&](const SharedFolder& f) { return make_file(target(f)); },
       [&](const SharedFolder& f) { return fs::remove(target(f)) && victim_link(f); },
       "it is a link to "},
      {"nothing, then a link to the victim", [](const SharedFolder&) { return true; },
       victim_link, "it is a link to "},
      {"a link to a file of the folder, then to the victim",
       [&](const SharedFolder& f) { return make_file(f.dir / "mine") && make_link("mine", target(f)); },
       [&](const SharedFolder& f) { return fs::remove(target(f)) && victim_link(f); },
       "it is a link to "},
      {"a link, then a file where it was",
       [&](const SharedFolder& f) { return make_file(f.dir / "mine") && make_link("mine", target(f)); },
       [&](const SharedFolder& f) { return fs::remove(target(f)) && make_file(target(f)); },
       "it leads to "},
      {"its folder, then a link to another folder in its place",
       [&](const SharedFolder& f) {
         return fs::create_directory(f.dir / "sub") && make_file(f.dir / "sub" / "u.png");
       },
       [&](const SharedFolder& f) {
         fs::rename(f.dir / "sub", f.dir / "moved");
         return fs::create_directory(f.dir / "other") && make_link("other", f.dir / "sub");
       },
       "its folder "},
      {"a file, then a FIFO", [&](const SharedFolder& f) { return make_file(target(f)); },
       [&](const SharedFolder& f) {
         return fs::remove(target(f)) && ::mkfifo(target(f).c_str(), 0644) == 0;
       },
       "it is a FIFO now"},
      {"a file, then another file (the first kept, so that its inode is not reused)",
       [&](const SharedFolder& f) { return make_file(target(f)); },
       [&](const SharedFolder& f) {
         fs::rename(target(f), f.dir / "kept");
         return make_file(target(f));
       },
       "another file was put in its place"},
      {"a file, then nothing", [&](const SharedFolder& f) { return make_file(target(f)); },
       [&](const SharedFolder& f) { return fs::remove(target(f)); }, ""},
      {"a file, left as it was", [&](const SharedFolder& f) { return make_file(target(f)); },
       [](const SharedFolder&) { return true; }, ""},
  };
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  for (const SwapCase& c : cases) {
    SharedFolder f;
    const bool in_sub = c.what.starts_with("its folder");
    const fs::path given = in_sub ? f.dir / "sub" / "u.png" : target(f);
    ASSERT_TRUE(SharedFolder::as_user([&] { return c.before(f); })) << c.what;
    const OutputTarget out(given);
    ASSERT_EQ(out.problem(), "") << c.what;
    ASSERT_TRUE(SharedFolder::as_user([&] { return c.after(f); })) << c.what;
    const std::set<std::string> names = names_in(f.dir);
    const Seen at_given = look(given);

    const std::string error = out.write(bytes);
    EXPECT_EQ(read_text(f.victim), "victim\n") << c.what;
    if (c.reason.empty()) {
      EXPECT_EQ(error, "") << c.what;
      EXPECT_EQ(read_text(given), "new") << c.what;
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
      EXPECT_EQ(look(given), at_given) << c.what;
    }
    std::set<std::string> before_names = names, after = names_in(f.dir);
    before_names.erase("u.png");
    after.erase("u.png");
    EXPECT_EQ(after, before_names) << c.what << " (no temporary file left)";
    if (in_sub) {
      EXPECT_EQ(names_in(f.dir / "moved"), (std::set<std::string>{"u.png"})) << c.what;
    }
  }
}

#ifdef ZAV_EXECUTABLE

// Whether the process holds the folder open: zav has looked at its screenshot's target, which
// opens the folder that will hold the file and keeps it for the run.
bool holds_open(pid_t pid, const fs::path& folder) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_ec;
    if (fs::read_symlink(fd.path(), link_ec) == folder) return true;
  }
  return false;
}

// Waits until the process holds the folder open, or has ended (then false, its status in
// wstatus): zav holds it from its first look at the screenshot's target on.
bool wait_until_holding(pid_t pid, const fs::path& folder, int& wstatus) {
  while (!holds_open(pid, folder)) {
    if (::waitpid(pid, &wstatus, WNOHANG) == pid) return false;
    std::this_thread::yield();
  }
  return true;
}

// The saver's screenshot swapped for a link to a file that its user may write and the one who
// swapped it may not (as root in a sticky folder, /etc/passwd, say): the saver ends with a line
// and status 1, and the victim and the link are as they were.
TEST(OutputFiles, ScreenshotSwappedForALinkDuringTheRunIsRefused) {
  SharedFolder f;
  const fs::path shot = f.dir / "u.png";
  ASSERT_TRUE(SharedFolder::as_user([&] { return make_file(shot); }));
  const fs::path err_path = f.root.path() / "err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::execl(ZAV_EXECUTABLE, ZAV_EXECUTABLE, "--headless", "--data", PATTERN_SET_DIR,
            "--screenshot", shot.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Once the saver holds the folder, it has looked at the target.
  int wstatus = 0;
  ASSERT_TRUE(wait_until_holding(pid, fs::canonical(f.dir), wstatus)) << read_text(err_path);
  ASSERT_TRUE(SharedFolder::as_user([&] {
    return fs::remove(shot) && make_link(f.victim.c_str(), shot);
  }));
  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  const std::string err = read_text(err_path);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1) << err;
  EXPECT_NE(err.find("zav: cannot write the screenshot " + shot.string() + ": it is a link to"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(read_text(f.victim), "victim\n");
  EXPECT_EQ(look(shot), (Seen{"link", f.victim.string(), 0}));
  EXPECT_EQ(names_in(f.dir), (std::set<std::string>{"u.png"}));
}

// A screenshot target that is a FIFO, there from the start or made while the saver runs, never
// holds up the end: SIGTERM ends the run within a second, the FIFO left as it is.
TEST(OutputFiles, FifoScreenshotTargetIsRefusedAndARunUnderSigtermEnds) {
  // A FIFO there from the start is refused before the run; one put there during the run is
  // found at its end, after SIGTERM, and refused too: nothing ever opens it, so nothing blocks.
  for (const bool from_start : {true, false}) {
    TempFolder dir;
    const fs::path target = dir.path() / "shot.png";
    if (from_start) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    }
    const fs::path err_path = dir.path() / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      ::execl(ZAV_EXECUTABLE, ZAV_EXECUTABLE, "--headless", "--data", PATTERN_SET_DIR,
              "--screenshot", target.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int wstatus = 0;
    if (!from_start) {
      // The run has begun once zav holds the target's folder: the FIFO comes after its look.
      ASSERT_TRUE(wait_until_holding(pid, fs::canonical(dir.path()), wstatus))
          << read_text(err_path);
      ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
      ::kill(pid, SIGTERM);
    }
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    const std::string err = read_text(err_path);
    // Refused, so not a clean run: status 1 and the reason.
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1) << from_start << ": " << err;
    EXPECT_NE(err.find("it is a FIFO"), std::string::npos) << err;
    EXPECT_EQ(look(target).kind, "fifo");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"err", "shot.png"}));
  }
}

#endif  // ZAV_EXECUTABLE

}  // namespace
}  // namespace zav::files
