#include "host/run_settings.h"

namespace zav::host {

RunSettings run_settings(const HostOptions& options) {
  RunSettings settings;
  settings.frames = options.frames;
  settings.seconds = options.seconds;
  settings.program_args = options.program_args;
  settings.fps_overlay = options.fps;
  return settings;
}

}  // namespace zav::host
