#include "app/frame_loop.h"

#include <cstddef>
#include <cstdint>

#include "base/hardware.h"
#include "base/runtime.h"
#include "machine/bus.h"
#include "patterns/block_fills.h"
#include "pc98/graphics_screen.h"
#include "pc98/input.h"
#include "pc98/retrace.h"
#include "scene/clock_display.h"
#include "scene/landscape.h"
#include "scene/sky.h"
#include "scene/wanderer.h"

namespace zav {
namespace {

constexpr std::size_t plane_bytes = 32000;
constexpr std::size_t sky_bytes = ground_line * 80;  // the lines above the ground
// Read-modify-write with the intensity plane left out: the strips take colour 0 in the blue,
// red and green planes.
constexpr uint8_t strip_fill_mode =
    hw::charger_rmw_mode(hw::blue_bit | hw::red_bit | hw::green_bit);

}  // namespace

void clear_frame(Pc98& pc98, FrameClear clear) {
  machine::Bus& m = pc98.bus;
  m.fill(hw::blue_plane, 0, 0x00, plane_bytes);
  m.fill(hw::red_plane, 0, 0x00, sky_bytes);
  m.fill(hw::red_plane, static_cast<uint16_t>(sky_bytes), 0xFF, plane_bytes - sky_bytes);
  if (clear == FrameClear::all_planes) {
    m.fill(hw::green_plane, 0, 0x00, plane_bytes);
    m.fill(hw::intensity_plane, 0, 0x00, plane_bytes);
  }
}

void frame_loop_setup(Scene& scene, FrameState& state, bool benchmark) {
  Pc98& pc98 = scene.patterns.pc98;
  scene.clock = Clock{};
  scene.wanderer.kind = 0;
  scene.wanderer.entry = 0;
  scene.wanderer.drift = 0;
  scene.wanderer.climb = 0;
  state = FrameState{};
  state.benchmark = benchmark;

  hide_graphics(pc98);
  copy_page(pc98, 1);  // page 0 is blank since the graphics start: so both pages start blank
  wait_retrace(pc98);
  sky_start(scene, state);
  show_graphics(pc98);
  state.draw_page = 1;
  pc98.bus.out(hw::drawing_page, 1);
  landscape_init(scene);
}

bool frame_exit_test(Scene& scene, const FrameState& state) {
  return read_keyboard_input(scene.patterns.pc98) != 0 || state.exit_requested;
}

void draw_frame(Scene& scene, FrameState& state, FrameClear clear) {
  Pc98& pc98 = scene.patterns.pc98;
  const bool normal = !state.benchmark;

  clear_frame(pc98, clear);
  if (normal) {
    sky_draw(scene, state);
    wanderer_update(scene, state);
  }
  landscape_draw(scene, state.draw_page);

  // The clock's strip at the left edge, and in normal mode the top strip behind the sky.
  set_fill_color(pc98, strip_fill_mode, 0);
  fill_box(pc98, 0, 0, clock_strip_width / 8 - 1, 399);
  if (normal) fill_box(pc98, 8, 0, 79, 31);
  end_fill(pc98);

  const LocalTime now = local_time(calendar_time(pc98.bus));
  if (normal) {
    clock_draw(scene, now.hour, now.minute, now.second);
  } else {
    frame_count_draw(scene, state, now.second);
  }

  state.draw_page = static_cast<int16_t>(1 - state.draw_page);
  state.display_page = static_cast<int16_t>(1 - state.display_page);
  state.exit_requested = read_input(pc98) != 0;
  if (normal) sky_set_palette(scene, state);
  pc98.bus.out(hw::display_page, static_cast<uint8_t>(state.display_page));
  pc98.bus.out(hw::drawing_page, static_cast<uint8_t>(state.draw_page));

  if (normal) {
    sky_advance(state);
    wanderer_end_frame(scene, state);
  } else if (state.frame_count < UINT16_MAX) {
    // Held at its top rather than wrapping: a machine that draws more than 65535 frames in ten
    // seconds still shows the largest count (9999), not the remainder.
    state.frame_count = static_cast<uint16_t>(state.frame_count + 1);
  }
}

void run_frame_loop(Scene& scene, bool benchmark) {
  FrameLoopOptions options;
  options.benchmark = benchmark;
  run_frame_loop(scene, options);
}

void run_frame_loop(Scene& scene, const FrameLoopOptions& options) {
  FrameState state;
  frame_loop_setup(scene, state, options.benchmark);
  while (!frame_exit_test(scene, state)) draw_frame(scene, state, options.clear);
}

}  // namespace zav
