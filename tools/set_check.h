// Checks a pattern set against what the saver does with it.
//
// The one rule that is easy to break: each frame starts by clearing only the blue and red
// planes, and the strips at the left (and top) are filled in blue, red and green but not in
// intensity. A pattern pixel with a green or intensity bit therefore stays on its page until
// something is drawn over it again, and shows as a trail once the scenery has moved on. So:
//   - the title, sun and moon use colours 0 to 3 only (nothing covers the sky again);
//   - digits use no intensity (they are drawn over the left strip);
//   - landscape columns use no intensity (every column passes through the left strip), and
//     green only where the layers in front, or the column's own layer, cover that spot again
//     in every frame, whatever the columns' values and scroll offsets;
//   - wanderers are erased with pattern 40 and may use green; intensity would show through the
//     left strip while a wanderer passes behind it.
#pragma once

#include <string>
#include <vector>

#include "pattern_set.h"

namespace bfnt {

struct CheckReport {
  std::vector<std::string> faults;    // the saver would show trails or gaps
  std::vector<std::string> warnings;  // it would look wrong
  std::vector<std::string> notes;
};

CheckReport check_pattern_set(const PatternSet& set);

// For each landscape column value v (0..19), the pixels of pattern 13 + v that may carry a green
// bit: true where every layer that draws the pattern leaves that pixel covered again in every
// frame. Empty vectors when the set has too few patterns.
std::vector<std::vector<bool>> green_safe_pixels(const PatternSet& set);

// The same as text: "pattern N" and then rows of 1 (green may go here) and 0.
std::string format_green_safe_pixels(const PatternSet& set,
                                     const std::vector<std::vector<bool>>& safe);

}  // namespace bfnt
