#include "web/page_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/window_placement.h"

namespace zav::web {
namespace {

// The page's Japanese is the Linux host's catalogue: every entry is found by its English, and
// the host core's lines come out in Japanese, values in their places.
TEST(PageTranslation, TheCatalogueSpeaksForTheHostCore) {
  const host::Translation japanese = page_translation(PageLanguage::japanese);
  ASSERT_FALSE(japanese_catalogue().empty());
  for (const CatalogueEntry& entry : japanese_catalogue()) {
    EXPECT_STREQ(japanese(entry.english), entry.text) << entry.english;
  }
  const host::WindowPlacement window =
      host::place_window(3, true, host::Aspect::square, 1280, 763, japanese);
  EXPECT_EQ(window.scale, 1);
  EXPECT_NE(window.note.find("倍率 3 のウィンドウ (1920x1200) は画面 (1280x763)"),
            std::string::npos)
      << window.note;
  // A format the catalogue lacks stays English; in English nothing is looked up.
  const char* other = "a format of no catalogue %s";
  EXPECT_EQ(japanese(other), other);
  EXPECT_FALSE(page_translation(PageLanguage::english));
}

}  // namespace
}  // namespace zav::web
