// The frame loop's record, handed to the scene operations that read or change it.
#pragma once

#include <cstdint>

namespace zav {

struct FrameState {
  int16_t draw_page = 1;
  int16_t display_page = 0;
  bool benchmark = false;
  bool exit_requested = false;
  bool first_cycle = true;
  int16_t sky_red = 0, sky_green = 0, sky_blue = 0;
  int16_t sky_dim = 256;
  int16_t sky_phase = 0;
  int16_t phase_frames = 0;
  int16_t arc_position = 765;
  int16_t body_select = 1;
  uint16_t frame_count = 0;
  uint16_t shown_count = 0;
  bool count_armed = false;
};

}  // namespace zav
