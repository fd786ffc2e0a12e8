/*
 * Carries one run from the command line to an exit status. Options are parsed before
 * prepare_machine, so a usage error has nothing to put back; after it, both ways out go through
 * restore_machine. Loading and the completeness test stand between taking the machine over and the
 * first frame.
 */
#include "app/program.h"

#include "app/frame_loop.h"
#include "app/life_cycle.h"
#include "app/pattern_set.h"
#include "app/run_options.h"
#include "base/hardware.h"
#include "base/runtime.h"
#include "machine/bus.h"
#include "patterns/pattern_drawing.h"
#include "scene/scene.h"

namespace zav {
namespace {

void write_usage(machine::Bus& bus, uint16_t image) {
  write_line(bus, image, "Screen Saver Tesh Ver1.0\n");
  write_line(bus, image, "ZAV [option]");
  write_line(bus, image, "/B BenchMark mode");
  write_line(bus, image, "/S Speed UP");
}

}  // namespace

int program_main(machine::Bus& bus, int argc, const char* const* argv) {
  return run_program_with(bus, argc, argv, FrameLoopOptions{});
}

int run_program_with(machine::Bus& bus, int argc, const char* const* argv,
                     FrameLoopOptions loop) {
  // As the C runtime's start does before main: where the program's image lies.
  const uint16_t image = find_program_image(bus);
  RunOptions options;
  if (!parse_run_options(argc, argv, options)) {
    write_usage(bus, image);
    return usage_status;
  }
  // With an argc of 0, argv[0] is not read; the null passed instead yields an empty directory.
  const ProgramDirectory directory = program_directory(argc > 0 ? argv[0] : nullptr);

  Pc98 pc98(bus, image);
  Patterns patterns(pc98);
  Scene scene(patterns);
  if (options.speed_up) set_speedup_mode(patterns, true);

  prepare_machine(pc98);
  scene.random.seed = calendar_time(bus);
  load_pattern_set(patterns, directory);
  if (!pattern_set_complete(patterns.table)) {
    // The error line is written only after this, so that it lands on the text screen already given
    // back.
    restore_machine(pc98);
    write_line(bus, image, "\nerror : can't load data\n");
    return load_failure_status;
  }

  loop.benchmark = options.benchmark;
  run_frame_loop(scene, loop);
  restore_machine(pc98);
  return 0;
}

}  // namespace zav
