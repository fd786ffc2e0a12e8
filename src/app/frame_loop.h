// The frame loop: every frame is drawn into the page that is not on show and then put on show,
// in normal mode at the start of a vertical retrace, in benchmark mode at once.
#pragma once

#include <cstdint>

#include "scene/frame_state.h"
#include "scene/scene.h"

namespace zav {

// What the frame clear wipes. The saver clears only the blue and red planes; clearing all four
// is for tests, which compare the two to find pictures whose green or intensity bits outlive
// the frame that drew them.
enum class FrameClear : uint8_t { blue_and_red, all_planes };

struct FrameLoopOptions {
  bool benchmark = false;
  FrameClear clear = FrameClear::blue_and_red;
};

// Draws frames until the ESC key is held; leaves the graphics screen on.
void run_frame_loop(Scene& scene, bool benchmark);
void run_frame_loop(Scene& scene, const FrameLoopOptions& options);

// The parts of the loop, in the order run_frame_loop uses them.
void frame_loop_setup(Scene& scene, FrameState& state, bool benchmark);
// True when the run is to end: ESC held now, or seen in the middle of the last frame.
bool frame_exit_test(Scene& scene, const FrameState& state);
void draw_frame(Scene& scene, FrameState& state, FrameClear clear = FrameClear::blue_and_red);

// Clears the blue plane of the drawing page, and its red plane to colour 0 above line 224 and
// to colour 2 (the ground) from there down. Green and intensity are left as they are, unless
// all_planes is asked for: then they are cleared to 0 as well.
void clear_frame(Pc98& pc98, FrameClear clear = FrameClear::blue_and_red);

}  // namespace zav
