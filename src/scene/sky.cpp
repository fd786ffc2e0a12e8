#include "scene/sky.h"

#include "pc98/palette.h"
#include "pc98/retrace.h"
#include "scene/frame_state.h"
#include "scene/scene.h"

namespace zav {
namespace {

Rgb sky_colour(const FrameState& state) {
  return {static_cast<uint8_t>(state.sky_red), static_cast<uint8_t>(state.sky_green),
          static_cast<uint8_t>(state.sky_blue)};
}

}  // namespace

SkyPoint sky_body_position(int16_t arc_position) {
  const int32_t h = static_cast<uint16_t>(arc_position) / 2;
  const int32_t d = h - 255;
  const auto root = square_root(static_cast<uint32_t>(d * d + 40000));
  return {static_cast<int16_t>(h + 85), static_cast<int16_t>(root - 120)};
}

int16_t sky_tone(int16_t sky_dim) {
  return static_cast<int16_t>(100 - (static_cast<uint16_t>(sky_dim) >> 3));
}

// Normal mode starts black at a low tone; benchmark mode shows plain blue at the tone that the
// graphics start left.
void sky_start(Scene& scene, const FrameState& state) {
  Pc98& pc98 = scene.patterns.pc98;
  if (state.benchmark) {
    pc98.current_palette[0] = {0, 0, 255};
  } else {
    pc98.current_palette[0] = sky_colour(state);
    pc98.palette_tone = start_tone;
  }
  apply_palette(pc98);
}

void sky_draw(Scene& scene, const FrameState& state) {
  if (state.first_cycle) {
    scene_draw(scene, title_x, title_y, title_pattern);
    return;
  }
  const SkyPoint at = sky_body_position(state.arc_position);
  scene_draw(scene, static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y),
             state.body_select == 0 ? sun_pattern : moon_pattern);
}

// The palette changes at the start of the retrace, with the page switch right behind it.
void sky_set_palette(Scene& scene, const FrameState& state) {
  Pc98& pc98 = scene.patterns.pc98;
  wait_retrace(pc98);
  pc98.current_palette[0] = sky_colour(state);
  pc98.palette_tone = sky_tone(state.sky_dim);
  apply_palette(pc98);
}

void sky_advance(FrameState& state) {
  state.arc_position = static_cast<int16_t>(state.arc_position + 1);
  const SkyPhaseStep& step = SkyPhaseTable[state.sky_phase & 7];
  state.sky_red = static_cast<int16_t>(state.sky_red + step.red);
  state.sky_green = static_cast<int16_t>(state.sky_green + step.green);
  state.sky_blue = static_cast<int16_t>(state.sky_blue + step.blue);
  state.sky_dim = static_cast<int16_t>(state.sky_dim + step.dim);

  state.phase_frames = static_cast<int16_t>(state.phase_frames + 1);
  if (state.phase_frames < sky_phase_frames) return;
  state.first_cycle = false;
  state.phase_frames = 0;
  state.sky_phase = static_cast<int16_t>((state.sky_phase + 1) & 7);
  // The sun rises with the day (phase 1), the moon with the night (phase 5).
  if (state.sky_phase == 1 || state.sky_phase == 5) {
    state.arc_position = 0;
    state.body_select = static_cast<int16_t>(state.body_select ^ 1);
  }
}

}  // namespace zav
