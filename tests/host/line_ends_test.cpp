/*
 * Passes a series of writes through one LineEndFilter, whose order matters: a CR that ends a write
 * is held back until the next write or finish settles it.
 */
#include "host/line_ends.h"

#include <gtest/gtest.h>

namespace zav::host {
namespace {

TEST(LineEnds, DosLineEndsBecomeLinuxOnesAcrossWrites) {
  LineEndFilter f;
  EXPECT_EQ(f.convert("Screen Saver Tesh Ver1.0\r\n\r\nZAV [option]\r"), "Screen Saver Tesh Ver1.0\n\nZAV [option]");
  EXPECT_EQ(f.convert("\n"), "\n");
  EXPECT_EQ(f.convert("a\rb"), "a\rb") << "a lone CR stays";
  EXPECT_EQ(f.convert("\r"), "");
  // No LF followed, so the held CR comes out as it was.
  EXPECT_EQ(f.finish(), "\r");
  EXPECT_EQ(f.convert("\n"), "\n");
}

}  // namespace
}  // namespace zav::host
