// The saver run whole on a machine of its own, watched frame by frame: what the tests, the
// bfnt tool and the benchmarks share. The program is driven as the host drives it (see
// host/program_driver.h: its command line, which frames count as on show, ESC held to end it).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "host/program_driver.h"
#include "machine/machine.h"

namespace zav::harness {

using Picture = std::vector<uint32_t>;  // 640 x 400 pixels, 0x00RRGGBB, as scan_out gives them

struct SaverRun {
  machine::MachineOptions machine{};
  std::vector<std::string> arguments;  // after the program's path, e.g. "/B"
  std::string program_path = host::program_path;
  FrameLoopOptions loop{};             // the frame clear; the benchmark flag is the command line's
  // ESC is held once this many frames are on show; 0 holds it from the start.
  int frames = 0;
  // Sees each frame as it goes on show (frame 0 first); false holds ESC at once.
  std::function<bool(machine::Machine&, int frame)> on_show;
  bool trace = false;  // record the port writes and interrupts of the whole run
  // What each frame takes under the virtual clock when the program does not wait (benchmark
  // mode): see machine::Clock::frame_shown. 0: time stands still between waits.
  uint64_t frame_ns = 0;
};

struct SaverResult {
  int status = 0;
  int shown = 0;                           // frames that went on show
  std::string output;                      // standard output and error
  std::vector<machine::TraceEvent> trace;  // when asked for
  std::size_t keys_left = 0;               // in the keyboard buffer at the end
};

SaverResult run_saver(const SaverRun& run);

// The page on show as the display shows it.
Picture screen(machine::Machine& machine);
void screen(machine::Machine& machine, Picture& into);
// FNV-1a over the pixels, two at a time.
uint64_t picture_hash(std::span<const uint32_t> pixels);

}  // namespace zav::harness
