/*
 * Sends each picture to the canvas function when one is set, otherwise to the pattern drawing; the
 * two functions are tested separately, so a canvas may replace just one.
 */
#include "scene/scene.h"

#include "patterns/block_fills.h"
#include "patterns/pattern_drawing.h"

namespace zav {

void scene_draw(Scene& scene, uint16_t x, uint16_t y, uint16_t index) {
  if (scene.canvas.draw) {
    scene.canvas.draw(x, y, index);
  } else {
    draw_pattern(scene.patterns, x, y, index);
  }
}

void scene_draw_opaque(Scene& scene, int16_t x, int16_t y, uint16_t index) {
  if (scene.canvas.draw_opaque) {
    scene.canvas.draw_opaque(x, y, index);
  } else {
    draw_pattern_opaque(scene.patterns, x, y, index);
  }
}

}  // namespace zav
