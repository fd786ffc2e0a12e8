/*
 * Tests the text form of pattern files in both directions. A sample source is parsed and checked
 * field by field, files from counting_file are formatted and parsed back to an equal file, and
 * faulty sources must raise an Error that names the source and line. same_file does the comparing
 * wherever two whole files should match.
 */
#include "text_source.h"

#include <gtest/gtest.h>

#include "scene/pattern_roles.h"
#include "tool_test_support.h"

namespace bfnt::test {
namespace {

// Mixes the freedoms the format allows: hex digits in either case, comments after a line, indented
// rows and a name behind a pattern number. A dot stands for the transparent colour, here 5.
const char* const two_patterns = R"(# two patterns
size 8x2
transparent 5   # a comment after a line
palette
  0 000000
  1 0000ff
  2 FF0000
  3 FF00FF
  4 00FF00
  5 00FFFF
  6 FFFF00
  7 FFFFFF
  8 777777
  9 0000AA
  A AA0000
  b AA00AA
  C 00AA00
  D 00AAAA
  E AAAA00
  F AAAAAA

pattern 13  first
  0123456.
  89abCDEF
pattern 14
    ........   # rows may be indented
    5.5.5.5.
)";

TEST(TextSource, ReadsHeaderPaletteAndGrids) {
  // Also as Notepad saves it: a UTF-8 byte-order mark first, CR LF line ends.
  std::string notepad = "\xEF\xBB\xBF";
  // Each LF becomes CR LF and all else is copied, so the two sources differ only in the byte-order
  // mark and the line ends.
  for (const char* c = two_patterns; *c; ++c) notepad += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  EXPECT_TRUE(same_file(parse_text_source(notepad, "notepad.txt"), parse_text_source(two_patterns, "two.txt")));

  const PatternFile f = parse_text_source(two_patterns, "two.txt");
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.first_number, 13);
  EXPECT_EQ(f.transparent, 5);
  ASSERT_TRUE(f.palette);
  EXPECT_EQ((*f.palette)[1], (Rgb{0, 0, 255}));
  EXPECT_EQ((*f.palette)[11], (Rgb{0xAA, 0, 0xAA}));
  ASSERT_EQ(f.patterns.size(), 2u);
  // The dot that ends the first row reads as 5, so the row is 0 to 6 and then 5. In the second
  // pattern, dots and written fives mix and all 16 pixels are 5.
  EXPECT_EQ(f.patterns[0], (Pixels{0, 1, 2, 3, 4, 5, 6, 5, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(f.patterns[1], Pixels(16, 5));
}

TEST(TextSource, FormatsWhatItReads) {
  for (const bool palette : {false, true}) {
    const PatternFile f = counting_file(16, 3, 4, 9, palette);
    EXPECT_TRUE(same_file(parse_text_source(format_text_source(f), "f.txt"), f));
  }
}

TEST(TextSource, NamesEachPatternForItsRoleAndReadsTheNamesBack) {
  PatternFile f = counting_file(8, 1, 33);  // patterns 8 to 40: digits to the erase block
  // 33 patterns from number 8 on end at 8 + 32 = 40.
  f.first_number = 8;
  const std::string text = format_text_source(f, zav::pattern_role_name);
  // The line breaks around each entry make it match a whole line, so extra text after a name would
  // fail.
  for (const char* line : {"\npattern 9  digit 9\n", "\npattern 10  not drawn\n", "\npattern 11  sun\n",
                           "\npattern 12  moon\n", "\npattern 13  landscape 0\n",
                           "\npattern 32  landscape 19\n", "\npattern 33  title\n",
                           "\npattern 34  wanderer 1\n", "\npattern 39  wanderer 6\n",
                           "\npattern 40  erase block\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_TRUE(same_file(parse_text_source(text, "f.txt"), f));
}

TEST(TextSource, FaultsNameTheLine) {
  struct Case {
    const char* source;
    const char* fault;
  };
  // Lines, rows and columns count from 1, and blank lines count too. A missing row is reported at
  // its pattern's line, not where the source ends. In the case of 2040 x 200, width and height are
  // each allowed, but one pattern would have 408000 pixels. Numbers may start anywhere, but must
  // then rise by one.
  const Case cases[] = {
      {"", "s.txt:1: no size line"},
      {"size 8 2\n", "s.txt:1: no patterns"},
      {"size 8\n", "s.txt:1: expected \"size WIDTH HEIGHT\""},
      {"size 12 2\n", "s.txt:1: width 12 is not a multiple of 8"},
      {"size 8 256\n", "s.txt:1: height 256 is not from 1 to 255"},
      {"size 8 x\n", "s.txt:1: height \"x\" is not a number"},
      {"size 2040 200\n", "s.txt:1: patterns of this size are too large"},
      {"\n\nsize 8 1\nsize 8 1\n", "s.txt:4: a second size line"},
      {"size 8 1\ntransparent 16\n", "s.txt:2: expected \"transparent C\""},
      {"size 8 1\nwidth 8\n", "s.txt:2: unknown line \"width\""},
      {"pattern 0\n", "s.txt:1: the size line must come before the first pattern"},
      {"size 8 2\npattern 0\n  01234567\n", "s.txt:2: pattern 0 has 1 of its 2 rows"},
      {"size 8 1\npattern 0\n  0123456\n", "s.txt:3: row 1 of pattern 0 has 7 characters, not 8"},
      {"size 8 1\npattern 0\n  0123g567\n", "s.txt:3: row 1 of pattern 0, column 5: 'g' is not a colour digit"},
      {"size 8 1\npattern 3\n  ........\npattern 5\n", "s.txt:4: pattern 5 out of order: expected pattern 4"},
      {"size 8 1\npattern 0\n  ........\nsize 8 1\n", "s.txt:4: a second size line"},
      {"size 8 1\npalette\n  0 000000\n  1 00000\n", "s.txt:4: expected palette entry \"1 RRGGBB\""},
      {"size 8 1\npalette\n  0 000000\n  2 000000\n", "s.txt:4: expected palette entry \"1 RRGGBB\""},
      {"size 8 1\npalette\n  0 00000g\n", "s.txt:3: \"00000g\" is not six hex digits"},
      {"size 8 1\npalette\n  0 000000\n", "s.txt:3: palette ends after 1 of its 16 entries"},
  };
  for (const Case& c : cases) {
    try {
      parse_text_source(c.source, "s.txt");
      // Reached only when the parser accepts the source, which is itself the failure.
      ADD_FAILURE() << "accepted: " << c.source;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos)
          << "expected \"" << c.fault << "\", got \"" << e.what() << "\"";
    }
  }
}

}  // namespace
}  // namespace bfnt::test
