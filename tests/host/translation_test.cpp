/*
 * Checks how messages are translated and filled in, and how text is wrapped for a terminal. say
 * looks the English text up in a catalogue, if there is one, and puts the values into the result
 * as fill does. The wrapping tests count columns, not bytes or characters.
 */
#include "host/translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/text_wrap.h"

namespace zav::host {
namespace {

TEST(Translation, ValuesGoInTheirPlacesInEitherOrder) {
  struct Case {
    const char* format;
    std::vector<std::string_view> values;
    std::string expected;
  };
  // Numbered places such as %2$s let a translation change the word order while the caller passes
  // the values in the same order.
  const Case cases[] = {
      {"bad value '%s' for %s (%s)", {"x", "--frames", "1 or more"}, "bad value 'x' for --frames (1 or more)"},
      {"%2$s の値 '%1$s' (%3$s)", {"x", "--frames", "1 以上"}, "--frames の値 'x' (1 以上)"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"%s and %s", {"one"}, "one and %s"},  // a place without a value stays
      {"%d %", {}, "%d %"},
  };
  for (const Case& c : cases) EXPECT_EQ(fill(c.format, c.values), c.expected) << c.format;
}

TEST(Translation, EnglishWithoutACatalogueOrAMessage) {
  EXPECT_EQ(say({}, "%s takes no value", {"--fast"}), "--fast takes no value");
  // A catalogue returns the English text itself for a message it does not have, so the lookup
  // needs no separate sign of failure.
  const Translation japanese = [](const char* english) {
    return std::strcmp(english, "%s takes no value") == 0 ? "%s は値を取りません" : english;
  };
  EXPECT_EQ(say(japanese, "%s takes no value", {"--fast"}), "--fast は値を取りません");
  EXPECT_EQ(say(japanese, "no such file"), "no such file");
}

TEST(TextWrap, JapaneseBreaksBetweenCharactersByColumnsNotBeforeMarks) {
  // Two wide characters at 2 columns each, a space and two letters: 4 + 1 + 2 = 7.
  EXPECT_EQ(text_columns("画面 ok"), 7u);
  EXPECT_EQ(wrapped("one two three", 2, 10), "  one two\n  three\n");
  // Ten columns after the indent: five characters a line, and 。 stays with the one before it.
  EXPECT_EQ(wrapped("あいうえおかきくけこ", 0, 10), "あいうえお\nかきくけこ\n");
  EXPECT_EQ(wrapped("あいうえお。かきく", 0, 10), "あいうえ\nお。かきく\n");
  // "全画面 640x400" would take 14 columns, so the line breaks at the space. "640x400 の画" then fills
  // exactly 12, and 像 goes to a third line.
  EXPECT_EQ(wrapped("全画面 640x400 の画像", 0, 12), "全画面\n640x400 の画\n像\n");
  EXPECT_EQ(wrapped("「あいうえ", 0, 4), "「あ\nいう\nえ\n");
}

}  // namespace
}  // namespace zav::host
