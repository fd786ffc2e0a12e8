#include "scene/wanderer.h"

#include <algorithm>

#include "scene/frame_state.h"
#include "scene/scene.h"

namespace zav {
namespace {

// One chance in (10 - bound) * 4 per frame that the value changes by -1, 0 or +1; it is kept
// within the bound only when it changes, so a figure may enter faster than its bound.
void maybe_change(Scene& scene, int16_t& value, int16_t bound) {
  if (random_word(scene.random) % ((10 - bound) * 4) != 0) return;
  const int changed = value + random_word(scene.random) % 3 - 1;
  value = static_cast<int16_t>(std::clamp<int>(changed, -bound, bound));
}

}  // namespace

void wanderer_update(Scene& scene, const FrameState& state) {
  Wanderer& w = scene.wanderer;
  if (w.kind != 0) {
    const int draw = state.draw_page & 1;
    const int shown = state.display_page & 1;
    w.x[draw] = w.x[shown];
    w.y[draw] = w.y[shown];
    if (wanderer_step(scene, static_cast<int16_t>(draw)) != 0) w.kind = wanderer_leaving;
    return;
  }
  // Drawn in every frame without a wanderer, during the first cycle too.
  if (random_word(scene.random) % 100 == 0 && !state.first_cycle) wanderer_spawn(scene);
}

void wanderer_spawn(Scene& scene) {
  Wanderer& w = scene.wanderer;
  if (random_word(scene.random) % 3 != 0) {
    w.kind = static_cast<int16_t>(1 + random_word(scene.random) % 3);
  } else {
    w.kind = static_cast<int16_t>(1 + random_word(scene.random) % 6);
  }
  w.entry = static_cast<int16_t>(random_word(scene.random) % 6);
  const WandererEntry& entry = WandererEntryTable[w.entry];
  w.x = {entry.x, entry.x};
  w.y = {entry.y, entry.y};
  w.drift = 0;
  w.climb = static_cast<int16_t>(entry.vertical * WandererKindTable[w.kind].initial_climb);
}

int16_t wanderer_step(Scene& scene, int16_t page) {
  Wanderer& w = scene.wanderer;
  if (w.kind < 1 || w.kind > 6) return 0;  // nothing to move
  const WandererKind& kind = WandererKindTable[w.kind];
  const WandererEntry& entry = WandererEntryTable[w.entry];
  const int p = page & 1;

  maybe_change(scene, w.climb, kind.climb_bound);
  maybe_change(scene, w.drift, kind.drift_bound);
  w.x[p] = static_cast<int16_t>(w.x[p] + kind.speed * entry.horizontal + w.drift);
  w.y[p] = static_cast<int16_t>(w.y[p] + w.climb);

  // The first edge that holds is corrected; the others are left as they are.
  if (w.y[p] < 0) {
    w.y[p] = 0;
  } else if (w.y[p] > kind.lowest_line) {
    w.y[p] = kind.lowest_line;
  } else if (w.x[p] < 0) {
    w.x[p] = 0;
  } else if (w.x[p] > wanderer_right_edge) {
    w.x[p] = wanderer_right_edge;
  } else {
    return 0;
  }
  return 1;
}

void wanderer_draw(Scene& scene, int16_t page, int16_t layer) {
  const Wanderer& w = scene.wanderer;
  if (w.kind < 1 || w.kind > 6 || WandererKindTable[w.kind].layer != layer) return;
  const int p = page & 1;
  scene_draw(scene, static_cast<uint16_t>(w.x[p]), static_cast<uint16_t>(w.y[p]),
             wanderer_pattern(w.kind));
}

// Blanks 16 x 16 pixels from the 8-pixel grid point at or above-left of (x, y).
void wanderer_erase(Scene& scene, int16_t x, int16_t y) {
  const auto left = static_cast<int16_t>(x & ~7);
  const auto top = static_cast<int16_t>(y & ~7);
  scene_draw_opaque(scene, left, top, erase_pattern);
  scene_draw_opaque(scene, static_cast<int16_t>(left + 8), top, erase_pattern);
  scene_draw_opaque(scene, left, static_cast<int16_t>(top + 8), erase_pattern);
  scene_draw_opaque(scene, static_cast<int16_t>(left + 8), static_cast<int16_t>(top + 8),
                    erase_pattern);
}

// The pages are already switched: draw_page names the page drawn next, which still shows the
// wanderer where it stood there one frame ago (or at its entry point).
void wanderer_end_frame(Scene& scene, const FrameState& state) {
  Wanderer& w = scene.wanderer;
  if (w.kind != 0) {
    const int p = state.draw_page & 1;
    wanderer_erase(scene, w.x[p], w.y[p]);
  }
  if (w.kind == wanderer_leaving) w.kind = 0;
}

}  // namespace zav
