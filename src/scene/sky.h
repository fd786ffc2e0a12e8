// The sky: palette entry 0 and the palette tone run through a day and a night in eight phases
// of 255 frames, a sun and then a moon cross the sky on an arc, and a title stands in the sky
// during the first phase. Normal mode only, apart from sky_start.
#pragma once

#include <array>
#include <cstdint>

#include "scene/pattern_roles.h"

namespace zav {

struct Scene;
struct FrameState;

// What each frame of a phase adds to the red, green and blue accumulators and to the dimming.
struct SkyPhaseStep {
  int16_t red, green, blue, dim;
};

inline constexpr std::array<SkyPhaseStep, 8> SkyPhaseTable{{
    {1, 0, 1, -1},   // dawn: black to magenta, the tone rising back to full
    {-1, 0, 0, 0},   // day: to blue
    {0, 1, 0, 0},    // to cyan
    {0, -1, 0, 0},   // back to blue
    {1, 0, 0, 0},    // to magenta
    {-1, 0, -1, 1},  // dusk: to black, dimming
    {0, 0, 0, 1},    // night: darker still
    {0, 0, 0, -1},   // lighter again
}};

constexpr int16_t sky_phase_frames = 255;
constexpr int16_t title_x = 288;
constexpr int16_t title_y = 110;
constexpr int16_t start_tone = 64;      // shown from the set-up until the first frame

struct SkyPoint {
  int16_t x, y;
  bool operator==(const SkyPoint&) const = default;
};

// Where the sun or moon stands for an arc position: x = h + 85 and y = sqrt(d^2 + 200^2) - 120
// with h = arc / 2 and d = h - 255, one pixel across every second frame.
SkyPoint sky_body_position(int16_t arc_position);
// The palette tone for a dimming value: 100 - (sky_dim >> 3).
int16_t sky_tone(int16_t sky_dim);

void sky_start(Scene& scene, const FrameState& state);
void sky_draw(Scene& scene, const FrameState& state);
void sky_set_palette(Scene& scene, const FrameState& state);
void sky_advance(FrameState& state);

}  // namespace zav
