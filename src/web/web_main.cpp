// The web page's host: the page calls zav_run with its URL's query; the run takes the host's
// options from it, runs the program on the machine and reports how it ended, yielding to the
// browser at every retrace wait and every picture. The page calls zav_layout to place the
// picture in its window as the native window places it.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "host/host_options.h"
#include "host/machine_setup.h"
#include "host/picture_scaling.h"
#include "host/run_loop.h"
#include "host/run_settings.h"
#include "machine/machine.h"
#include "web/page_options.h"
#include "web/page_screen.h"

namespace {

// Where the page puts the pattern files it has fetched: drive A:.
constexpr const char* data_directory = "/zav";

EM_JS(void, zav_page_ended, (int status, const char* stats, const char* errors), {
  Module.page.ended(status, UTF8ToString(stats), UTF8ToString(errors));
});

void report_end(int status, const std::string& stats, const std::string& errors) {
  zav_page_ended(status, stats.c_str(), errors.c_str());
}

int run(const char* query) {
  using namespace zav;
  const std::vector<web::PageParameter> parameters = web::parse_query(query);
  const web::PageArguments page_args = web::host_arguments(parameters);
  if (!page_args.error.empty()) {
    report_end(2, {}, page_args.error);
    return 2;
  }
  const host::ParseResult parsed = host::parse_host_options(page_args.args);
  if (!parsed.ok()) {
    report_end(2, {}, parsed.error);
    return 2;
  }
  const host::HostOptions& options = parsed.options;

  machine::MachineOptions machine_options = host::machine_options(options, data_directory);
  machine_options.clock.sleep_until = web::page_sleep_until;
  machine::Machine machine(machine_options);
  web::PageScreen screen(options.scale_given ? options.scale : 0, options.aspect);

  host::RunSettings settings = host::run_settings(options);
  if (options.frames) settings.screenshot = web::page_screenshot;
  settings.output = web::page_output;
  settings.stop_requested = web::page_stop_requested;
  settings.present_mode = host::PresentMode::inline_calls;  // the page has one thread
  const host::RunReport report = host::run_program(machine, program_main, settings, &screen);

  std::string errors;
  for (const std::string& line : report.errors) errors += line + "\n";
  const int status = host::exit_status(report);
  report_end(status, host::stats_line(report), errors);
  return status;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int zav_run(const char* query) { return run(query); }

// The picture's place in an area of width x height CSS pixels: at `scale` times its size when
// scale is above 0, else the largest that fits. rect: x, y, width, height.
EMSCRIPTEN_KEEPALIVE void zav_layout(int width, int height, int scale, int crt, int* rect) {
  using namespace zav::host;
  const Aspect aspect = crt != 0 ? Aspect::crt : Aspect::square;
  PictureRect r = scale > 0 ? window_rect(scale, aspect) : fit_picture(width, height, aspect);
  if (scale > 0) {  // centred where it fits, from the top left corner where it does not
    r.x = r.width < width ? (width - r.width) / 2 : 0;
    r.y = r.height < height ? (height - r.height) / 2 : 0;
  }
  rect[0] = r.x;
  rect[1] = r.y;
  rect[2] = r.width;
  rect[3] = r.height;
}

}  // extern "C"
