// Drive A: through interrupt 21h: opening by DOS path without regard to case, refusing every
// path that could leave the directory, reading and closing.
#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <fstream>
#include <string>
#include <vector>

#include "machine/firmware/dos.h"
#include "machine/machine.h"
#include "machine/firmware/dos_files.h"
#include "support/normal_user.h"
#include "support/temp_folder.h"

namespace zav::machine {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the next line runs. Binary mode keeps the bytes as given on hosts that translate line
// ends.
void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A drive A: with a few files, a folder, and links that point out of it, next to a folder
// that must stay out of reach.
class DriveA : public testing::Test {
 protected:
  // Lays out root_/drive as drive A:, with root_/outside and root_/x beside it. A path such as
  // ..\x that climbed out of the drive would find a real file there, so a refusal is not just the
  // result of a missing target.
  void SetUp() override {
    drive_ = root_ / "drive";
    outside_ = root_ / "outside";
    fs::create_directories(drive_ / "sub");
    fs::create_directories(outside_);
    write_file(drive_ / "zav16.bft", "BFNT\x1A pattern bytes");
    write_file(drive_ / "sub" / "Inner.Txt", "inner");
    write_file(root_ / "x", "outside x");
    write_file(outside_ / "secret.txt", "secret");
    // Where links cannot be made (Windows without the right, Wine) the names stay unknown,
    // and must be refused all the same.
    std::error_code no_links;
    fs::create_symlink(outside_ / "secret.txt", drive_ / "link.bft", no_links);
    fs::create_directory_symlink(outside_, drive_ / "out", no_links);
    MachineOptions options;
    options.drive_a = drive_;
    machine_ = std::make_unique<Machine>(options);
  }
  void TearDown() override {
    // Ends the machine while the folder object still exists; folder_ lives until the fixture
    // itself is destroyed.
    machine_.reset();
  }

  // Calls function 3Dh with DS:DX pointing at the path; DX keeps its default, which is why the
  // path is written at offset 0. AX comes back as the handle, or as the error code when carry is
  // set.
  Registers open(const std::string& path, uint8_t access = 0) {
    // Puts the terminator inside the string so that size() counts it. Without it a short path
    // written over a longer one would run on into the old bytes.
    const std::string name = path + '\0';
    machine_->write_block(name_segment, 0,
                          std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    Registers regs;
    regs.ax = static_cast<uint16_t>(0x3D00 | access);
    regs.ds = name_segment;
    machine_->interrupt(0x21, regs);
    return regs;
  }
  Registers close(uint16_t handle) {
    Registers regs;
    regs.ax = 0x3E00;
    regs.bx = handle;
    machine_->interrupt(0x21, regs);
    return regs;
  }
  // Reads four bytes at a time so that the file position has to carry over between calls. The
  // 19-byte file comes as 4, 4, 4, 4 and 3 bytes, and a sixth read returns 0 for the end.
  std::string read_all(uint16_t handle) {
    std::string out;
    std::vector<uint8_t> chunk(4);
    while (true) {
      Registers regs;
      regs.ax = 0x3F00;
      regs.bx = handle;
      regs.cx = 4;
      regs.ds = buffer_segment;
      machine_->interrupt(0x21, regs);
      EXPECT_FALSE(regs.carry);
      // With carry set AX is an error code, not a count, so the loop must stop there as well;
      // EXPECT alone would let it go on.
      if (regs.carry || regs.ax == 0) return out;
      machine_->read_block(buffer_segment, 0, chunk);
      // Takes just the bytes this call delivered. After the last read of the 19-byte file the
      // buffer holds "tes" followed by a "y" left from the read before.
      out.append(chunk.begin(), chunk.begin() + regs.ax);
    }
  }

  // Must stay ahead of root_, which is initialised from it: members are initialised in the order
  // of their declaration.
  const zav::test::TempFolder folder_;
  fs::path root_ = folder_.path(), drive_, outside_;
  std::unique_ptr<Machine> machine_;
  // The two segments are 0x100 paragraphs, or 4096 bytes, apart, so a path must stay shorter than
  // that to keep clear of the read buffer.
  static constexpr uint16_t name_segment = 0x2000;    // where the test keeps a path
  static constexpr uint16_t buffer_segment = 0x2100;  // and what it reads
};

TEST_F(DriveA, NamesAreMatchedWithoutRegardToCase) {
  for (const std::string path :
       {"A:\\ZAV16.BFT", "a:zav16.bft", "\\Zav16.Bft", "ZAV16.BFT", "A:/zav16.bft"}) {
    const Registers regs = open(path);
    ASSERT_FALSE(regs.carry) << path;
    // Handles 0 to 4 belong to the standard devices, so the first one a file can get is 5.
    EXPECT_GE(regs.ax, 5) << path;
    EXPECT_EQ(read_all(regs.ax), std::string("BFNT\x1A pattern bytes")) << path;
    EXPECT_FALSE(close(regs.ax).carry);
  }
  const Registers inner = open("A:\\SUB\\INNER.TXT");
  ASSERT_FALSE(inner.carry);
  EXPECT_EQ(read_all(inner.ax), "inner");
  close(inner.ax);
  EXPECT_EQ(machine_->dos().open_files(), 0);
}

// Error 03h means that the folder part did not resolve: it is missing, is a plain file or is a
// link. Names refused for their form get 02h, even where the ".." would lead back inside, as in
// SUB\..\ZAV16.BFT. Opening a folder itself gives 05h.
TEST_F(DriveA, PathsThatCouldLeaveTheDriveOrNameNoFileAreRefused) {
  struct Case {
    std::string path;
    uint16_t error;
  };
  const std::vector<Case> cases = {
      {"A:\\..\\x", 0x02},           {"B:\\x", 0x02},
      {"A:\\sub\\..\\..\\x", 0x02},  {"A:\\SUB\\..\\ZAV16.BFT", 0x02},
      {"A:\\.\\ZAV16.BFT", 0x02},    {"..\\x", 0x02},
      {"A:\\LINK.BFT", 0x02},        {"A:\\OUT\\SECRET.TXT", 0x03},
      {"A:\\MISSING.BFT", 0x02},     {"A:\\NODIR\\X", 0x03},
      {"A:\\ZAV16.BFT\\X", 0x03},    {"CON", 0x02},
      {"A:\\NUL.TXT", 0x02},         {"\\SUB\\prn", 0x02},
      {"A:\\COM1", 0x02},            {"A:\\*.BFT", 0x02},
      {"A:\\ZAV?6.BFT", 0x02},       {"A:\\TOOLONGNAME.BFT", 0x02},
      {"A:\\ZAV16.BFTX", 0x02},      {"A:\\ZAV16.B.T", 0x02},
      {"", 0x02},                    {"A:", 0x02},
      {"A:\\", 0x02},                {"A:\\SUB\\", 0x02},
      {"A:\\\\ZAV16.BFT", 0x02},     {"A:\\ZAV 16.BFT", 0x02},
      {"A:\\SUB", 0x05},             {"/" + drive_.string() + "/zav16.bft", 0x02},
      {"A:\\" + std::string(200, 'A'), 0x02},
  };
  for (const Case& c : cases) {
    const Registers regs = open(c.path);
    EXPECT_TRUE(regs.carry) << c.path;
    EXPECT_EQ(regs.ax, c.error) << c.path;
  }
  EXPECT_EQ(machine_->dos().open_files(), 0);
}

// What the host has in the way of an open, in its own words: what bfnt and zav's hint say.
TEST_F(DriveA, RefusalsAreDescribedInTheHostsTerms) {
  struct Case {
    std::string path;
    std::string words;
  };
  std::vector<Case> cases = {
      {"A:\\SUB", (drive_ / "sub").string() + ": is a folder"},
      {"A:\\missing.bft", (drive_ / "missing.bft").string() + ": no such file (looked for in any case)"},
      {"A:\\NODIR\\X", (drive_ / "NODIR").string() + ": no such folder (looked for in any case)"},
      {"A:\\*.BFT", "A:\\*.BFT: not a name drive A: takes"},
  };
  if (fs::is_symlink(drive_ / "link.bft"))
    cases.push_back({"A:\\LINK.BFT", (drive_ / "link.bft").string() +
                                         ": is a symbolic link, which drive A: does not follow"});
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((drive_ / "Pipe.Bft").c_str(), 0644), 0);
  cases.push_back({"A:\\PIPE.BFT", (drive_ / "Pipe.Bft").string() + ": is a FIFO, not a plain file"});
#endif
  for (const Case& c : cases) {
    EXPECT_TRUE(open(c.path).carry) << c.path;
    EXPECT_EQ(describe_open_failure(drive_, c.path).text(), c.words) << c.path;
  }
  EXPECT_EQ(host_path_of(drive_, "ZAV16.BFT"), drive_ / "zav16.bft");
  EXPECT_EQ(host_path_of(drive_, "LINK.BFT"), drive_ / "LINK.BFT");  // no plain file there
  EXPECT_EQ(describe_open_failure(root_ / "none", "A:\\ZAV16.BFT").text(), (root_ / "none").string() + ": no such folder");
}

#ifndef _WIN32
// A folder or a file that the user may not read: access denied (05h), said as permission denied.
TEST_F(DriveA, WhatTheUserMayNotReadIsPermissionDenied) {
  const fs::path closed = root_ / "closed";
  fs::create_directory(closed);
  write_file(closed / "zav16.bft", "x");
  write_file(drive_ / "locked.bft", "x");
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  ASSERT_EQ(::chmod((drive_ / "locked.bft").c_str(), 0), 0);
  const auto denied = [](const fs::path& folder, const std::string& path, const std::string& words) {
    DosFiles files(folder);
    const DosResult r = files.open(path, 0);
    return !r.ok && r.value == dos_error::access_denied && describe_open_failure(folder, path).text() == words;
  };
  const std::optional<bool> folder = zav::test::as_normal_user([&] {
    return denied(closed, "A:\\ZAV16.BFT", closed.string() + ": the folder cannot be read: permission denied");
  });
  const std::optional<bool> file = zav::test::as_normal_user([&] {
    return denied(drive_, "A:\\LOCKED.BFT", (drive_ / "locked.bft").string() + ": permission denied");
  });
  fs::permissions(closed, fs::perms::owner_all);
  if (!folder || !file) GTEST_SKIP() << "cannot run as a normal user";
  EXPECT_TRUE(*folder);
  EXPECT_TRUE(*file);
}
#endif

#ifndef _WIN32
// A process out of descriptors is told so (04h), not that the file is not there: where the
// folder cannot be opened, and where its listing cannot. With room for two the file opens.
TEST_F(DriveA, AProcessOutOfDescriptorsGetsTooManyOpenFiles) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const int probe = ::open("/dev/null", O_RDONLY);  // the lowest free descriptor
  ASSERT_GE(probe, 0);
  ::close(probe);
  std::vector<uint16_t> errors;
  {
    // One open with descriptors to spare first: the undefined-behaviour sanitizer checks a
    // file object's type with the help of a pipe the first time it meets it, and would take a
    // process out of descriptors for a broken object.
    DosFiles files(drive_);
    const DosResult r = files.open("A:\\ZAV16.BFT", 0);
    ASSERT_TRUE(r.ok);
    files.close(static_cast<uint16_t>(r.value));
  }
  // Room for none, one and two more descriptors than are open now.
  for (rlim_t room = 0; room < 3; ++room) {
    DosFiles files(drive_);
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(probe) + room;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const DosResult r = files.open("A:\\ZAV16.BFT", 0);
    ::setrlimit(RLIMIT_NOFILE, &before);
    errors.push_back(r.ok ? 0 : r.value);
    if (r.ok) files.close(static_cast<uint16_t>(r.value));
  }
  EXPECT_EQ(errors, (std::vector<uint16_t>{dos_error::too_many_open_files,
                                           dos_error::too_many_open_files, 0}));
}
#endif

TEST_F(DriveA, TheDriveIsReadOnly) {
  // The low three bits are the access mode: 1 is write, 2 is read and write, and 0x42 is mode 2
  // with sharing bits on top. Mode 3 does not exist and gets 0Ch, invalid access code, instead of
  // 05h.
  for (const uint8_t access : {0x01, 0x02, 0x42}) {
    const Registers regs = open("A:\\ZAV16.BFT", access);
    EXPECT_TRUE(regs.carry);
    EXPECT_EQ(regs.ax, 0x05);
  }
  EXPECT_EQ(open("A:\\ZAV16.BFT", 0x03).ax, 0x0C);
  const Registers shared = open("A:\\ZAV16.BFT", 0x40);  // read access, sharing bits set
  EXPECT_FALSE(shared.carry);
}

TEST_F(DriveA, AtMostTwentyHandlesFiveOfThemTheStandardDevices) {
  std::vector<uint16_t> handles;
  // Twenty handles less the five devices leave 15 files, numbered 5 to 19. The sixteenth open must
  // fail with 04h, too many open files.
  for (int i = 0; i < 15; ++i) {
    const Registers regs = open("ZAV16.BFT");
    ASSERT_FALSE(regs.carry) << i;
    handles.push_back(regs.ax);
  }
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  Registers full = open("ZAV16.BFT");
  EXPECT_TRUE(full.carry);
  EXPECT_EQ(full.ax, 0x04);
  // Frees handle 8, the one gap in a full table, so the next open must return 8 and bring the
  // count back to 15.
  close(handles[3]);
  EXPECT_EQ(open("ZAV16.BFT").ax, handles[3]);
  EXPECT_EQ(machine_->dos().open_files(), 15);
}

TEST_F(DriveA, ReadIntoMachineMemoryAndBadHandles) {
  const std::string name = "A:\\zav16.BFT";
  // One byte more than size() takes in the terminating zero that std::string keeps behind its
  // text.
  machine_->write_block(0x2000, 0, std::span(reinterpret_cast<const uint8_t*>(name.data()),
                                             name.size() + 1));
  Registers regs;
  regs.ax = 0x3D00;
  regs.ds = 0x2000;
  regs.dx = 0;
  machine_->interrupt(0x21, regs);
  ASSERT_FALSE(regs.carry);
  const uint16_t handle = regs.ax;

  regs = {};
  regs.ax = 0x3F00;
  regs.bx = handle;
  // Asks for more than the file has, so the call must succeed with a short count of 19. The offset
  // 0x0010 in DX shows that the data goes to DS:DX and not to the start of the segment.
  regs.cx = 100;
  regs.ds = 0x3000;
  regs.dx = 0x0010;
  machine_->interrupt(0x21, regs);
  ASSERT_FALSE(regs.carry);
  EXPECT_EQ(regs.ax, 19);
  std::vector<uint8_t> got(19);
  machine_->read_block(0x3000, 0x0010, got);
  EXPECT_EQ(std::string(got.begin(), got.end()), "BFNT\x1A pattern bytes");
  EXPECT_EQ(machine_->read8(0x3000, 0x0010 + 19), 0);  // nothing past what was read

  // AX held the count 19 and needs the function number again. BX, CX, DS and DX are reused from
  // the read before, so the call must have left them alone.
  regs.ax = 0x3F00;
  machine_->interrupt(0x21, regs);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(regs.ax, 0);  // end of file

  EXPECT_FALSE(close(handle).carry);
  // Covers a handle just closed, the last slot of the table while unused, the first number past
  // the table, and the largest value. Both close and read must answer 06h, invalid handle.
  for (const uint16_t bad : {handle, uint16_t{19}, uint16_t{20}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(close(bad).ax, 0x06);
    Registers read;
    read.ax = 0x3F00;
    read.bx = bad;
    read.cx = 1;
    machine_->interrupt(0x21, read);
    EXPECT_TRUE(read.carry);
    EXPECT_EQ(read.ax, 0x06);
  }
}

TEST_F(DriveA, AnUnterminatedNameInMemoryIsRefused) {
  // Leaves 1024 bytes without a terminator, far more than a DOS path can hold. The open must give
  // up with 02h rather than take the letters as a name.
  machine_->fill(0x2000, 0, 'A', 0x400);
  Registers regs;
  regs.ax = 0x3D00;
  regs.ds = 0x2000;
  machine_->interrupt(0x21, regs);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 0x02);
}

// Drive A: on files held in memory: the same names, one flat root.
class DriveAInMemory : public DriveA {
 protected:
  // Replaces the base SetUp without calling it, so drive_ and outside_ stay empty and no test
  // files are written to disk. The helpers open, close and read_all still work, as they go through
  // machine_ alone.
  void SetUp() override {
    MachineOptions options;
    const std::string bytes = "BFNT\x1A pattern bytes";
    options.drive_a_files = {{"ZAV16.BFT", {bytes.begin(), bytes.end()}}, {"Empty.Txt", {}}};
    machine_ = std::make_unique<Machine>(options);
  }
  void TearDown() override { machine_.reset(); }
};

TEST_F(DriveAInMemory, FilesAreFoundWithoutRegardToCaseAndReadOnly) {
  for (const std::string path : {"A:\\ZAV16.BFT", "a:zav16.bft", "\\Zav16.Bft"}) {
    const Registers regs = open(path);
    ASSERT_FALSE(regs.carry) << path;
    EXPECT_EQ(read_all(regs.ax), std::string("BFNT\x1A pattern bytes")) << path;
    EXPECT_FALSE(close(regs.ax).carry);
  }
  // A file of no bytes still opens, and its first read returns 0, which sets it apart from a
  // missing one.
  const Registers empty = open("EMPTY.TXT");
  ASSERT_FALSE(empty.carry);
  EXPECT_EQ(read_all(empty.ax), "");
  close(empty.ax);
  struct Case {
    std::string path;
    uint8_t access;
    uint16_t error;
  };
  // The flat root has no folders, so SUB gives 03h, while ".." is refused for its form with 02h as
  // on a real folder.
  for (const Case& c : std::vector<Case>{{"A:\\ZAV16.BFT", 1, 0x05},
                                         {"A:\\ZAV16.BFT", 2, 0x05},
                                         {"A:\\MISSING.BFT", 0, 0x02},
                                         {"A:\\SUB\\ZAV16.BFT", 0, 0x03},
                                         {"A:\\..\\ZAV16.BFT", 0, 0x02}}) {
    const Registers regs = open(c.path, c.access);
    EXPECT_TRUE(regs.carry) << c.path;
    EXPECT_EQ(regs.ax, c.error) << c.path;
  }
  EXPECT_EQ(machine_->dos().open_files(), 0);
}

// With default options an open is answered like a missing file, with carry set and 02h in AX, so a
// program needs no separate case for an absent drive.
TEST(DosFilesWithoutDrive, EveryOpenFails) {
  Machine m;  // no drive A:
  const std::string name = "A:\\ZAV16.BFT";
  m.write_block(0x2000, 0, std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size() + 1));
  Registers regs;
  regs.ax = 0x3D00;
  regs.ds = 0x2000;
  m.interrupt(0x21, regs);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 0x02);
}

}  // namespace
}  // namespace zav::machine
