// What bfnt reads: regular files only, no further than their format reaches, and pattern sets
// found exactly as the saver finds them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pattern_set.h"
#include "app/run_options.h"
#include "bfnt_format.h"
#include "machine/machine.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"
#include "png_io.h"
#include "support/normal_user.h"
#include "support/under_asan.h"
#include "tool_test_support.h"

namespace bfnt::test {
namespace {

namespace fs = std::filesystem;

// An address-space limit for the tool: what reads more than it should runs out of memory.
// AddressSanitizer reserves far more than this for itself, so there the limit is left out.
std::string memory_limit() {
#if ZAV_TEST_UNDER_ASAN
  // Empty, so a caller can still put it ahead of the next prefix as it stands.
  return "";
#else
  // The shell counts this limit in units of 1024 bytes, about 195 MiB in all. The closing
  // semicolon keeps it in the shell that then starts the tool, which inherits it.
  return "ulimit -v 200000; ";
#endif
}

// The CRC that ends a PNG chunk, worked bit by bit without a table: it starts from all ones, takes
// the low bit first and is inverted at the end. Bytes before `from` are left out.
uint32_t crc32(const std::vector<uint8_t>& bytes, std::size_t from) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    // When the bit shifted out is 1, the reversed polynomial is folded in; otherwise the shift is
    // all there is.
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Most significant byte first, as PNG stores its numbers: 255 goes out as 00 00 00 FF.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends one whole PNG chunk: length, type, data, CRC. The length counts the data alone, while
// the CRC covers type and data, so an empty chunk still takes 12 bytes. `type` must have at least
// four characters.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  // Taken after the length has gone in, so that the CRC below starts at the type.
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  std::vector<uint8_t> typed(png.begin() + static_cast<std::ptrdiff_t>(start), png.end());
  put32(png, crc32(typed, 0));
}

// A 255-byte indexed PNG whose header claims width x height pixels.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no filter, plain
  chunk(png, "IHDR", header);
  chunk(png, "PLTE", std::vector<uint8_t>(48, 0x80));
  // The data fills whatever is left of 255 bytes. Signature, IHDR and PLTE take 8 + 25 + 60 = 93,
  // and the two twelves are the framing of IDAT and of IEND, which leaves 138 zeros. They are no
  // zlib stream, so the expected message has to come from the header and the file's size, not from
  // unpacking.
  chunk(png, "IDAT", std::vector<uint8_t>(255 - png.size() - 12 - 12, 0));
  chunk(png, "IEND", {});
  return png;
}

// An 8-bit indexed PNG as it stands, made by hand (libpng would not write a pixel whose colour
// the palette lacks): the rows go into one stored deflate block.
std::vector<uint8_t> indexed_png(uint32_t width, uint32_t height, std::size_t colours,
                                 const std::vector<uint8_t>& pixels) {
  // `pixels` must hold width x height bytes, row after row. Nothing here compares them with
  // `colours`, which is what lets a pixel point past the palette.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 3, 0, 0, 0});
  chunk(png, "IHDR", header);
  chunk(png, "PLTE", std::vector<uint8_t>(3 * colours, 0x80));
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  }
  // Adler-32, the checksum that ends a zlib stream. It is taken over the rows as they are before
  // packing, filter bytes included.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block has 16 bits for its length, so the rows with their filter bytes must stay
  // within 65535 bytes. An 8 x 2 picture gives 2 x (1 + 8) = 18.
  const auto length = static_cast<uint16_t>(raw.size());
  std::vector<uint8_t> z;
  // Eleven bytes of framing: two of zlib header, five of block header, four of checksum.
  z.reserve(raw.size() + 11);
  // The zlib header (78 01), then 01 for a last block that is stored, then the length and its
  // complement, both low byte first. A length of 18 gives 12 00 ED FF.
  for (const int byte : {0x78, 0x01, 0x01, length & 0xFF, length >> 8, ~length & 0xFF, (~length >> 8) & 0xFF})
    z.push_back(static_cast<uint8_t>(byte));
  for (const uint8_t byte : raw) z.push_back(byte);
  // The checksum goes high byte first, unlike the block's length.
  put32(z, b << 16 | a);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

// Building the string from iterators keeps zero bytes, which these binary files are full of.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  write_text(path, std::string(bytes.begin(), bytes.end()));
}

TEST(ToolInputs, OnlyRegularFilesAreReadAndNoFurtherThanTheirFormatReaches) {
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes need root to be made";
  TempFolder dir;
  // Device 1:5 is Linux's /dev/zero, which never comes to an end: a tool that read it through
  // would stop only at the memory limit or the timeout.
  ASSERT_EQ(::mknod(dir.file("zero").c_str(), S_IFCHR | 0666, ::makedev(1, 5)), 0);
  // The target is relative to the link's own folder. The message expected below speaks of the
  // character device, so what counts here is the file behind the link.
  fs::create_symlink("zero", dir.file("zero.bft"));
  // Opening a FIFO to read normally waits for a writer, and none ever comes here, so the tool has
  // to look at the file's type without waiting.
  ASSERT_EQ(::mkfifo(dir.file("fifo.bft").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo.txt").c_str(), 0644), 0);
  fs::create_directory(dir.file("folder.bft"));
  // A gigabyte with nothing in it (sparse): no BFNT file.
  ASSERT_EQ(::truncate((write_text(dir.file("huge.bft"), ""), dir.file("huge.bft")).c_str(), 1 << 30), 0);
  // A header that claims 65536 patterns of 2040 x 51 (3.4 GB) in a file of 100 bytes.
  std::vector<uint8_t> claims = {'B', 'F', 'N', 'T', 0x1A, 0, 0, 0, 0xF8, 0x07, 51, 0, 0, 0, 0xFF, 0xFF};
  // After the 16 bytes of header only 84 are left, while one pattern of 2040 x 51 at two pixels a
  // byte needs 52020. The file therefore ends inside pattern 0.
  claims.resize(100, 0);
  write_bytes(dir.file("claims.bft"), claims);
  write_bytes(dir.file("claims.png"), png_claiming(16384, 16384));
  // A real picture of 4096 x 4096: two million cells of 8 x 1, far more than a file numbers.
  IndexedImage many;
  // 4096 / 8 = 512 cells across and 4096 down make 2097152 patterns. At a byte a pixel the picture
  // is only 16 MiB, so the number of patterns is what must stop it, not the memory limit.
  many.width = many.height = 4096;
  many.pixels.assign(static_cast<std::size_t>(4096) * 4096, 0);
  many.palette.assign(16, Rgb{});
  write_indexed_png(dir.file("many.png"), many);
  // Four colours in the palette, colour 15 in a pixel.
  std::vector<uint8_t> four(16, 1);
  // Row 1, column 5 of a picture 8 pixels wide, the place that the message must name.
  four[8 + 5] = 15;
  write_bytes(dir.file("four.png"), indexed_png(8, 2, 4, four));
  // The literal is split after \0 because the digits that follow would otherwise join the escape:
  // \056 is one octal character.
  static constexpr char nul_row[] = "size 8 1\npattern 0\n  0123\0" "567\n";
  static constexpr char nul_word[] = "size 8 1\npat\0tern 0\n";
  // The length is given because a string made from the pointer alone would end at the first NUL.
  // The 1 taken off is the literal's own terminator.
  write_text(dir.file("nul.txt"), std::string(nul_row, sizeof nul_row - 1));
  write_text(dir.file("nul_word.txt"), std::string(nul_word, sizeof nul_word - 1));
  // 200 MiB is 209715200 bytes, the number in the message, and more than the memory limit allows,
  // so the size has to be refused before the text is loaded.
  ASSERT_EQ(::truncate((write_text(dir.file("big.txt"), "size 8 1\n"), dir.file("big.txt")).c_str(),
                       std::int64_t{200} << 20), 0);

  struct Case {
    std::string arguments;
    std::string message;
  };
  // The build cases share one output path, so a single check after the loop covers them all.
  const std::string out = " -o " + dir.file("out.bft");
  const Case cases[] = {
      {"info " + dir.file("zero.bft"), "zero.bft: is a character device, not a regular file"},
      {"info " + dir.file("fifo.bft"), "fifo.bft: is a FIFO, not a regular file"},
      {"build " + dir.file("fifo.txt") + out, "fifo.txt: is a FIFO, not a regular file"},
      {"info " + dir.file("folder.bft"), "folder.bft: is a folder, not a regular file"},
      {"info " + dir.file("huge.bft"), "huge.bft: offset 0: not a BFNT file"},
      {"info " + dir.file("claims.bft"), "claims.bft: offset 100: file ends inside pattern 0 of 65536"},
      {"build " + dir.file("claims.png") + out + " --size 8x1",
       "claims.png: its header claims 16384 x 16384 pixels, more than its 255 bytes can hold"},
      {"build " + dir.file("many.png") + out + " --size 8x1",
       "many.png: 2097152 patterns from number 0 run past 65535"},
      {"build " + dir.file("four.png") + out + " --size 8x1",
       "four.png: pixel (5, 1) has colour index 15, past the palette's 4 entries"},
      {"build " + dir.file("nul.txt") + out,
       "nul.txt:3: row 1 of pattern 0, column 5: '\\x00' is not a colour digit"},
      {"build " + dir.file("nul_word.txt") + out, "nul_word.txt:2: unknown line \"pat\\x00tern\""},
      {"build " + dir.file("big.txt") + out, "big.txt: 209715200 bytes is too large"},
  };
  for (const Case& c : cases) {
    const Outcome run = bfnt(c.arguments, memory_limit() + "timeout 20 ");
    // Status 2 is the tool's own refusal. A run that hangs ends with timeout's 124 instead.
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos)
        << c.arguments << "\nexpected \"" << c.message << "\"\ngot \"" << run.output << "\"";
    // One newline means one line of message and nothing beside it; the output holds standard error
    // too.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  // A refused build must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(dir.file("out.bft")));
}

// Whether the saver itself loads a whole set from the folder: its own loader on a machine
// whose drive A: is the folder.
bool saver_loads(const fs::path& folder) {
  zav::machine::MachineOptions options;
  options.drive_a = folder;
  zav::machine::Machine machine(options);
  zav::Pc98 pc98(machine);
  zav::Patterns patterns(pc98);
  // The program's path lies in the root of A:, which is the set's folder itself. The result is
  // read from the table afterwards, not from this call.
  zav::load_pattern_set(patterns, zav::program_directory("A:\\ZAV.EXE"));
  return zav::pattern_set_complete(patterns.table);
}

// Each case makes a folder and asks both the saver's loader and the tool's check about it. The two
// must agree with each other as well as with the table, so a change to the lookup on one side
// alone shows up here.
TEST(ToolInputs, CheckPassesExactlyTheSetsThatTheSaverLoads) {
  TempFolder dir;
  const fs::path built = PATTERN_SET_DIR;
  const auto copy = [&](const fs::path& set, std::string_view name, const std::string& as) {
    fs::copy_file(built / std::string(name), set / as);
  };
  const auto copy_all = [&](const fs::path& set, const std::function<std::string(std::string)>& rename) {
    for (const std::string_view name : zav::pattern_file_names) copy(set, name, rename(std::string(name)));
  };
  const auto same = [](std::string n) { return n; };
  const auto upper = [](std::string n) {
    // toupper() is undefined for negative values, hence the step through unsigned char.
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
  };
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> make;
    bool loads;
    std::string message;  // what the check says of a set that does not load
  };
  const Case cases[] = {
      {"lower-case names", [&](const fs::path& s) { copy_all(s, same); }, true, ""},
      {"upper-case names", [&](const fs::path& s) { copy_all(s, upper); }, true, ""},
      {"mixed case",
       [&](const fs::path& s) {
         // Changes the first letter of the name and of the extension: zav16.bft becomes Zav16.Bft.
         copy_all(s, [](std::string n) {
           n[0] = 'Z';
           n[6] = 'B';
           return n;
         });
       },
       true, ""},
      {"a link to a file inside the folder",
       [&](const fs::path& s) {
         copy_all(s, same);
         // The real file moves aside first, since a link cannot be made under a name that is
         // taken.
         fs::rename(s / "zav24.bft", s / "copy24.bft");
         fs::create_symlink("copy24.bft", s / "zav24.bft");
       },
       false, "zav24.bft: is a symbolic link, which drive A: does not follow"},
      {"a link to a file outside the folder",
       [&](const fs::path& s) {
         copy_all(s, same);
         fs::remove(s / "zav32.bft");
         fs::create_symlink(built / "zav32.bft", s / "zav32.bft");
       },
       false, "zav32.bft: is a symbolic link"},
      {"four links and one copy",
       [&](const fs::path& s) {
         copy(s, "zav16.bft", "zav16.bft");
         for (const std::string_view name : zav::pattern_file_names)
           if (name != "zav16.bft") fs::create_symlink(built / std::string(name), s / std::string(name));
       },
       false, "zav24.bft: is a symbolic link"},
      {"a link and a plain file of the same name in another case",
       [&](const fs::path& s) {
         copy_all(s, same);
         // The two names differ only in case, so this needs a file system that tells them apart.
         // The set still loads: the link is passed over and the plain ZAV48.BFT serves.
         fs::rename(s / "zav48.bft", s / "ZAV48.BFT");
         fs::create_symlink(built / "zav48.bft", s / "zav48.bft");
       },
       true, ""},
      {"a folder of the same name",
       [&](const fs::path& s) {
         copy_all(s, same);
         fs::remove(s / "zav64.bft");
         fs::create_directory(s / "zav64.bft");
       },
       false, "zav64.bft: is a folder"},
      {"a FIFO of the same name",
       [&](const fs::path& s) {
         copy_all(s, same);
         fs::remove(s / "zav16.bft");
         // A failed ASSERT leaves only this lambda, and the case then goes on to its checks.
         ASSERT_EQ(::mkfifo((s / "zav16.bft").c_str(), 0644), 0);
       },
       false, "zav16.bft: is a FIFO"},
      {"a missing file",
       [&](const fs::path& s) {
         copy_all(s, same);
         fs::remove(s / "zav48.bft");
       },
       false, "zav48.bft: no such file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A folder for each case keeps the files of one from completing the set of another.
    const fs::path set = dir.path() / ("set" + std::to_string(n++));
    fs::create_directory(set);
    c.make(set);
    const bool saver = saver_loads(set);
    EXPECT_EQ(saver, c.loads) << c.what;
    const Outcome check = bfnt("check " + set.string(), "timeout 20 ");
    // Any status but 2 counts as passing the set.
    EXPECT_EQ(check.status != 2, saver) << c.what << ": " << check.output;
    if (!c.loads) {
      EXPECT_NE(check.output.find(c.message), std::string::npos) << c.what << ": " << check.output;
      EXPECT_NE(check.output.find(set.string()), std::string::npos) << c.what << ": " << check.output;
    }
  }
}

// What the user may not read: the saver loads nothing from it, and the check says why in the
// system's own words.
TEST(ToolInputs, CheckSaysPermissionDeniedForWhatTheUserMayNotRead) {
  TempFolder dir;
  const fs::path built = PATTERN_SET_DIR;
  struct Case {
    std::string what;
    std::string closed;  // under the set's folder; "" for the folder itself
    std::string message;
  };
  const Case cases[] = {
      {"an unreadable folder", "", ": the folder cannot be read: permission denied"},
      {"an unreadable file", "zav32.bft", "/zav32.bft: permission denied"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path set = dir.path() / ("set" + std::to_string(n++));
    fs::create_directory(set);
    for (const std::string_view name : zav::pattern_file_names)
      fs::copy_file(built / std::string(name), set / std::string(name));
    // Joining an empty name gives the folder itself, so one line serves both cases.
    const fs::path closed = set / c.closed;
    // Closed only now, since the files could not be copied into a closed folder by a normal user.
    fs::permissions(closed, fs::perms::none);
    // Root reads files whatever their permission bits say, so both the loader and the tool run as
    // a normal user. No value means that this could not be done.
    const std::optional<bool> loads = zav::test::as_normal_user([&] { return saver_loads(set); });
    const Outcome check = bfnt("check " + set.string(), zav::test::as_normal_user_command());
    // Opened again before the skip below, which returns from the test at once and would otherwise
    // leave the folder closed.
    fs::permissions(closed, fs::perms::owner_all);
    if (!loads) GTEST_SKIP() << "cannot run as a normal user";
    EXPECT_FALSE(*loads) << c.what;
    EXPECT_EQ(check.status, 2) << c.what << ": " << check.output;
    EXPECT_NE(check.output.find(set.string() + c.message), std::string::npos)
        << c.what << ": " << check.output;
  }
}

}  // namespace
}  // namespace bfnt::test
