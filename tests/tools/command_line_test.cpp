// The bfnt program as a user meets it: exit status, messages, and files written or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "app/pattern_set.h"
#include "bfnt_format.h"
#include "png_io.h"
#include "tool_test_support.h"

namespace bfnt::test {
namespace {

// The smallest useful source: one pattern of a single row whose eight pixels have the colours 0 to
// 7, with 0 transparent.
const char* const good_source = "size 8 1\ntransparent 0\npattern 0\n  01234567\n";

// Takes one pattern file through both editable forms and back. The way through text must give the
// same bytes again; the way through PNG must give the same patterns.
TEST(CommandLine, BuildInfoTextAndExportRoundTrip) {
  TempFolder dir;
  write_text(dir.file("a.txt"), good_source);
  ASSERT_EQ(bfnt("build " + dir.file("a.txt") + " -o " + dir.file("a.bft")).status, 0);
  const Outcome info = bfnt("info " + dir.file("a.bft"));
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("patterns: 1 of 8 x 1 pixels"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("transparent colour: 0"), std::string::npos) << info.output;

  ASSERT_EQ(bfnt("text " + dir.file("a.bft") + " -o " + dir.file("b.txt")).status, 0);
  EXPECT_NE(read_text(dir.file("b.txt")).find("\npattern 0  digit 0\n"), std::string::npos);
  ASSERT_EQ(bfnt("build " + dir.file("b.txt") + " -o " + dir.file("b.bft")).status, 0);
  ASSERT_EQ(bfnt("export " + dir.file("a.bft") + " -o " + dir.file("c.png")).status, 0);
  ASSERT_EQ(bfnt("build " + dir.file("c.png") + " -o " + dir.file("c.bft")).status, 0);
  ASSERT_EQ(bfnt("sheet " + dir.file("a.bft") + " -o " + dir.file("sheet.png")).status, 0);
  const std::string original = read_text(dir.file("a.bft"));
  EXPECT_EQ(read_text(dir.file("b.bft")), original);
  // The PNG sheet carries the default palette, so only the patterns are compared.
  EXPECT_EQ(load_pattern_file(dir.file("c.bft")).patterns, load_pattern_file(dir.file("a.bft")).patterns);
  // The seven are a.txt, a.bft, b.txt, b.bft, c.png, c.bft and sheet.png.
  EXPECT_EQ(dir.count(), 7u);  // no temporary files left behind
}

// Without a palette of its own, a file is exported in the colours of the zav16.bft beside it. A
// --palette file goes ahead of that, and where neither is found the default palette is used with a
// warning.
TEST(CommandLine, ExportOfAFileWithoutPaletteFindsTheSetsColours) {
  // Only the first folder gets a zav16.bft, so the second one leads to the default palette.
  TempFolder set, lone;
  const auto save = [](const std::string& path, const PatternFile& f) {
    write_file_atomically(path, write_pattern_file(f));
  };
  PatternFile own = counting_file(8, 8, 2, 0, true);
  PatternFile other = own;
  // Blue is 99 in every colour, which tells this palette from the one in zav16.bft.
  for (Rgb& c : *other.palette) c.blue = 99;
  save(set.file("a.bft"), counting_file(8, 8, 2));
  save(set.file("zav16.bft"), own);
  save(set.file("other.bft"), other);
  save(lone.file("a.bft"), counting_file(8, 8, 2));
  // Palette has sixteen colours, so the PNG must hold at least that many entries for the indexing
  // to be valid.
  const auto colours_of = [](const std::string& png) {
    const std::vector<Rgb> p = read_colour_png(png).palette;
    return Palette{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                   p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]};
  };
  struct Case {
    std::string arguments;
    Palette colours;
    bool warns;
  };
  const Case cases[] = {
      {"export " + set.file("a.bft") + " -o " + set.file("s.png"), *own.palette, false},
      {"export " + set.file("a.bft") + " -o " + set.file("s.png") + " --palette " +
           set.file("other.bft"), *other.palette, false},
      {"export " + set.file("zav16.bft") + " -o " + set.file("s.png"), *own.palette, false},
      {"export " + lone.file("a.bft") + " -o " + lone.file("s.png"), default_palette, true},
  };
  // The first three cases write the same s.png, so each picture has to be read and rebuilt before
  // the next case replaces it.
  for (const Case& c : cases) {
    const Outcome run = bfnt(c.arguments);
    ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output.find("warning") != std::string::npos, c.warns) << c.arguments;
    // Cuts the output's path out of the arguments: from behind " -o " up to and including the
    // first ".png". In "export d/a.bft -o d/s.png --palette d/other.bft" that is "d/s.png".
    const std::string png = c.arguments.substr(c.arguments.find(" -o ") + 4,
                                               c.arguments.find(".png") + 4 - c.arguments.find(" -o ") - 4);
    EXPECT_EQ(colours_of(png), c.colours) << c.arguments;
    // The colours must not touch the pixels: whichever palette the PNG carries, building from it
    // gives the same patterns.
    const Outcome built = bfnt("build " + png + " -o " + png + ".bft");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(load_pattern_file(png + ".bft").patterns, counting_file(8, 8, 2).patterns);
  }
}

TEST(CommandLine, HelpAndVersionOnStandardOutput) {
  // Discarding standard error leaves in the output only what the program wrote to standard output,
  // which is where this text belongs.
  const Outcome version = bfnt("--version 2>/dev/null");
  EXPECT_EQ(version.status, 0);
  // A result of 0 from rfind with position 0 means that the output starts with "bfnt ".
  EXPECT_EQ(version.output.rfind("bfnt ", 0), 0u) << version.output;
  EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1) << version.output;
  const Outcome help = bfnt("--help 2>/dev/null");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("bfnt check DIR [--safe-mask FILE]"), std::string::npos) << help.output;
}

// The options that a text names: "--name" (in the man page's source, "\-\-name"), leaving
// out the lines that show a zav command.
std::set<std::string> options_named(const std::string& source) {
  std::string text;
  for (std::size_t at = 0; at < source.size();) {
    std::size_t end = source.find('\n', at);
    // The line keeps its newline; the last one may have none and then ends with the source.
    end = end == std::string::npos ? source.size() : end + 1;
    const std::string line = source.substr(at, end - at);
    // Both positions agree when "zav " is the first thing after the indent, as in "  zav --x",
    // where both are 2. A newline takes the dropped line's place, so its neighbours stay apart.
    // Spaces alone at the end without a newline match too, as both searches then find nothing,
    // which loses no option.
    if (line.find_first_not_of(' ') == line.find("zav ")) text += "\n"; else text += line;
    at = end;
  }
  std::string unescaped;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Skips the backslash of each escaped hyphen, so "\-\-name" becomes "--name" and both kinds of
    // source are searched alike.
    if (text.compare(at, 2, "\\-") == 0) ++at;
    unescaped += text[at];
  }
  text = unescaped;
  std::set<std::string> names;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    // A bare "--" is followed by no letter, digit or hyphen and so names no option.
    if (end > at + 2) names.insert(text.substr(at, end - at));
  }
  return names;
}

TEST(CommandLine, TheManPageNamesTheOptionsThatBfntTakes) {
  const Outcome help = bfnt("--help");
  ASSERT_EQ(help.status, 0);
  // Sets are compared, so neither the order of the options nor how often one is mentioned matters,
  // but an option missing from either side fails the test.
  EXPECT_EQ(options_named(read_text(BFNT_MAN_PAGE)), options_named(help.output));
}

// The built pages name the folders of this build's install alike: bfnt(1)'s examples read the
// set from the installed folder that zav(6) names, and zav(6) says where XScreenSaver's dialog
// reads zav.xml, which is only under its own prefix.
TEST(CommandLine, TheManPagesAgreeOnTheInstalledFolders) {
  const std::string bfnt_page = read_text(BUILT_MAN_DIR "/bfnt.1");
  const std::string zav_page = read_text(BUILT_MAN_DIR "/zav.6");
  // In the page's source the folder follows on a line of its own after the .IR macro, which sets
  // its arguments in italic and roman by turns. The comma is therefore a separate argument, and "
  // ," marks where the path ends.
  const std::string installed = "the installed folder,\n.IR ";
  const std::size_t at = zav_page.find(installed);
  ASSERT_NE(at, std::string::npos) << zav_page;
  const std::size_t start = at + installed.size();
  const std::string data_dir = zav_page.substr(start, zav_page.find(" ,", start) - start);
  // An ASSERT, since the path is the measure for every use below and a wrongly cut one would make
  // those comparisons meaningless.
  ASSERT_TRUE(data_dir.ends_with("/share/zav")) << data_dir;
  std::size_t uses = 0;
  for (std::size_t p = bfnt_page.find("/share/zav"); p != std::string::npos;
       p = bfnt_page.find("/share/zav", p + 1), ++uses) {
    // Widens the match to the whole path: from behind the last space before it to the end of
    // "/share/zav", which is 10 characters long. In "check /usr/share/zav" p is 10 and begin is 6,
    // which gives "/usr/share/zav".
    const std::size_t begin = bfnt_page.rfind(' ', p) + 1;
    EXPECT_EQ(bfnt_page.substr(begin, p + 10 - begin), data_dir) << "bfnt(1) at " << begin;
  }
  // Without a least number of uses, a page that never names the folder would pass the loop
  // unchecked.
  EXPECT_GE(uses, 3u) << "bfnt(1)'s examples read the installed set";
  // The marker is 20 characters long, so xml starts at the path itself; the 200 characters leave
  // some context for a failure message.
  const std::string xml = zav_page.substr(zav_page.find("is installed as\n.IR ") + 20, 200);
  // Installed under /usr, the file is already where the dialog looks. For any other folder the
  // page has to tell the reader about the restriction.
  if (!xml.starts_with("/usr/share/xscreensaver/config/zav.xml")) {
    EXPECT_NE(zav_page.find("only from the folder under its own prefix, \\fI/usr/share/xscreensaver/config"),
              std::string::npos)
        << xml;
  }
}

// One pixel that outlives its frame, and how check and trails count it: the digit 1 with one
// pixel of intensity, on a clock that shows a single 1 (20:15).
TEST(CommandLine, CountsAreSaidInTheSingularForOne) {
  TempFolder dir;
  // The test works on a copy of the whole set, since it is about to change a pattern and the real
  // files must stay as they are.
  for (const std::string_view name : zav::pattern_file_names)
    std::filesystem::copy_file(std::filesystem::path(PATTERN_SET_DIR) / std::string(name),
                               dir.path() / std::string(name));
  PatternFile small = load_pattern_file(dir.file("zav16.bft"));
  Pixels& one = small.patterns[1];
  // The first pixel that is not transparent is recoloured, so the digit keeps its shape and
  // differs in one pixel only.
  const auto opaque = std::find_if(one.begin(), one.end(), [&](uint8_t c) { return c != small.transparent; });
  ASSERT_NE(opaque, one.end());
  *opaque = 14;
  write_file_atomically(dir.file("zav16.bft"), write_pattern_file(small));
  const Outcome check = bfnt("check " + dir.path().string());
  // The newlines on both sides pin the whole line, so "11 fault" or "1 faults" would not match.
  EXPECT_NE(check.output.find("\n1 fault, 0 warnings\n"), std::string::npos) << check.output;
  const Outcome trails = bfnt("trails " + dir.path().string() + " --frames 3 --time \"1994-07-09 20:15:00\"");
  EXPECT_NE(trails.output.find("frame 2: 1 pixel differs, the first at "), std::string::npos) << trails.output;
  EXPECT_NE(trails.output.find("\n1 of 3 frames differs from"), std::string::npos) << trails.output;
}

TEST(CommandLine, BadInputWritesNothingAndSaysWhy) {
  TempFolder dir;
  write_text(dir.file("bad.txt"), "size 8 1\npattern 0\n  0123456\n");
  write_text(dir.file("old.bft"), "keep me");
  // Five bytes, so reading the header runs out at offset 5.
  write_text(dir.file("junk.bft"), "BFNT?");
  write_text(dir.file("t.txt"), good_source);
  ASSERT_EQ(bfnt("build " + dir.file("t.txt") + " -o " + dir.file("a.bft")).status, 0);
  // The target is relative and so is looked up in the link's own folder. Writing to link.bft would
  // therefore overwrite a.bft.
  std::filesystem::create_symlink("a.bft", dir.path() / "link.bft");
  // The name says PNG but the first bytes are those of a JPEG, so the message must come from the
  // contents.
  write_text(dir.file("photo.png"), "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00");
  write_text(dir.file("anim.gif"), "GIF89a\x01\x00\x01\x00");
  write_text(dir.file("empty.png"), "");
  const std::string a_bft = read_text(dir.file("a.bft"));
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Each message is only a part of the expected output, so a case names no more of it than it is
  // about.
  const Case cases[] = {
      {"build " + dir.file("bad.txt") + " -o " + dir.file("new.bft"),
       dir.file("bad.txt") + ":3: row 1 of pattern 0 has 7 characters, not 8"},
      {"build " + dir.file("bad.txt") + " -o " + dir.file("old.bft"), ":3: row 1 of pattern 0"},
      {"build " + dir.file("none.txt") + " -o " + dir.file("new.bft"), "none.txt: cannot open"},
      {"info " + dir.file("junk.bft"), "junk.bft: offset 5: file ends inside the 32-byte header"},
      {"sheet " + dir.file("junk.bft") + " -o " + dir.file("new.png"), "junk.bft: offset 5"},
      {"build " + dir.file("bad.txt"), "missing -o OUTPUT"},
      {"build " + dir.file("bad.txt") + " -o " + dir.file("new.bft") + " --size 8x8",
       "--size is for PNG sheets"},
      {"frobnicate", "unknown command \"frobnicate\""},
      {"check " + dir.path().string(), "zav16.bft: no such file"},
      // The output onto an input, by its name or through a link.
      {"export " + dir.file("a.bft") + " -o " + dir.file("a.bft"),
       dir.file("a.bft") + ": the output is the input file; nothing written"},
      {"text " + dir.file("a.bft") + " -o " + dir.file("a.bft"), "the output is the input file"},
      {"sheet " + dir.file("a.bft") + " -o " + dir.file("link.bft"),
       dir.file("link.bft") + ": the output is the input file " + dir.file("a.bft")},
      {"build " + dir.file("t.txt") + " -o " + dir.file("t.txt"), "the output is the input file"},
      // Pictures that are no PNG.
      {"build " + dir.file("photo.png") + " -o " + dir.file("new.bft"),
       dir.file("photo.png") + ": not a PNG (JPEG data)"},
      {"build " + dir.file("anim.gif") + " -o " + dir.file("new.bft"), "anim.gif: not a PNG (GIF data)"},
      {"build " + dir.file("empty.png") + " -o " + dir.file("new.bft"), "empty.png: not a PNG"},
  };
  for (const Case& c : cases) {
    const Outcome run = bfnt(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.output.find(c.message), std::string::npos)
        << c.arguments << "\nexpected \"" << c.message << "\"\ngot \"" << run.output << "\"";
  }
  // old.bft was the output of a failed build: an existing file must keep its contents when its
  // replacement cannot be made.
  EXPECT_EQ(read_text(dir.file("old.bft")), "keep me");
  EXPECT_EQ(read_text(dir.file("a.bft")), a_bft);
  EXPECT_EQ(read_text(dir.file("t.txt")), good_source);
  // The nine made above, the link among them: bad.txt, old.bft, junk.bft, t.txt, a.bft, link.bft,
  // photo.png, anim.gif and empty.png. A new.bft or new.png would raise the count.
  EXPECT_EQ(dir.count(), 9u);
}

}  // namespace
}  // namespace bfnt::test
