/*
 * Checks that the role table divides the pattern numbers below required_patterns without gaps, and
 * that an index is turned into the right role name.
 */
#include "scene/pattern_roles.h"

#include <gtest/gtest.h>

namespace zav {
namespace {

// The ranges follow one another from 0 without a gap or an overlap, up to the erase block.
TEST(PatternRoles, TheRangesCoverTheRequiredEntriesOnce) {
  int next = 0;
  for (const PatternRoleRange& range : PatternRoleTable) {
    EXPECT_EQ(range.first, next) << range.name;
    // An empty range would not disturb the chain of first entries, so it needs its own check.
    EXPECT_GT(range.count, 0) << range.name;
    next = range.first + range.count;
  }
  EXPECT_EQ(next, required_patterns);
  EXPECT_EQ(pattern_role(required_patterns), PatternRole::extra);
}

TEST(PatternRoles, NamesGiveTheNumberWithinTheRole) {
  const struct {
    int index;
    const char* name;
  } cases[] = {{0, "digit 0"},      {9, "digit 9"},       {10, "not drawn"},
               {11, "sun"},         {12, "moon"},         {13, "landscape 0"},
               {32, "landscape 19"}, {33, "title"},       {34, "wanderer 1"},
               {39, "wanderer 6"},  {40, "erase block"},  {41, "extra"}};
  for (const auto& c : cases) EXPECT_EQ(pattern_role_name(c.index), c.name) << c.index;
  // Wanderers count from 1, while digits and landscape patterns count from 0: wanderer n is
  // pattern 33 + n.
  EXPECT_EQ(wanderer_pattern(1), 34);
  EXPECT_EQ(wanderer_pattern(6), 39);
}

}  // namespace
}  // namespace zav
