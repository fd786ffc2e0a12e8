// Checks a pattern set against what the saver does with it.
//
// The one rule that is easy to break: each frame starts by clearing only the blue and red
// planes, and the strips at the left (and top) are filled in blue, red and green but not in
// intensity. A pattern pixel with a green or intensity bit therefore stays on its page until
// something is drawn over it again, and shows as a trail once the scenery has moved on. So:
//   - the title, sun and moon use colours 0 to 3 only (nothing covers the sky again);
//   - digits use no intensity (they are drawn over the left strip);
//   - landscape columns use green only where the landscape covers that spot again in every
//     frame, whatever the columns' values and scroll offsets, and intensity only where in
//     addition it never shows in the left strip (see safe_planes);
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
  std::vector<std::string> causes;    // what likely made several faults at once
};

CheckReport check_pattern_set(const PatternSet& set);

// For each landscape column value v (0..19), what each pixel of pattern 13 + v may carry without
// leaving a trail, in every layer that draws the pattern, at every place its column can stand,
// whatever the other columns' values: 1 where the pixel lands only where something is drawn
// again in every frame (a landscape pixel, or the left strip's fill), so green may go there;
// 2 where in addition a pattern draws there again in every frame and, within the left strip,
// a layer in front covers it in the same frame, so intensity may go there too; 0 elsewhere.
// Empty vectors when the set has too few patterns.
std::vector<std::vector<uint8_t>> safe_planes(const PatternSet& set);

// The same as text: "pattern N" and then rows of 2, 1 and 0.
std::string format_safe_planes(const PatternSet& set, const std::vector<std::vector<uint8_t>>& safe);

}  // namespace bfnt
