// The scene: every moving part of the picture and the random source they share. One Scene per
// run, built before the machine is prepared; the frame loop hands it to every scene operation.
#pragma once

#include <cstdint>
#include <functional>

#include "patterns/patterns.h"
#include "scene/clock_display.h"
#include "scene/landscape.h"
#include "scene/random.h"
#include "scene/wanderer.h"

namespace zav {

// Where the scene's pictures go. With both functions empty (as the program runs) they go to the
// drawing page through draw_pattern and draw_pattern_opaque; a test puts its own recorder here.
struct SceneCanvas {
  std::function<void(uint16_t x, uint16_t y, uint16_t index)> draw;
  std::function<void(int16_t x, int16_t y, uint16_t index)> draw_opaque;
};

struct Scene {
  explicit Scene(Patterns& p) : patterns(p) {}

  Patterns& patterns;
  RandomSource random;  // RandomSeed: 1 until the start-up seeds it from the calendar time
  LayerScroll layer_scroll{};
  ColumnValue column_value{};
  Wanderer wanderer;
  Clock clock;
  SceneCanvas canvas;
};

// Masked drawing at any pixel position.
void scene_draw(Scene& scene, uint16_t x, uint16_t y, uint16_t index);
// Opaque copy at a byte-aligned position (the low three bits of x are ignored).
void scene_draw_opaque(Scene& scene, int16_t x, int16_t y, uint16_t index);

}  // namespace zav
