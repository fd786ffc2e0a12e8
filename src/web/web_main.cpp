// The web page's host: the page calls zav_run with its URL's query; the run takes the host's
// options from it, tells the page what runs (so that its controls show it), runs the program
// on the machine and reports how it ended, yielding to the browser at every retrace wait and
// every picture. The page calls zav_layout to place the picture in its window as the native
// window places it.
#include <emscripten.h>

#include <algorithm>

#include <string>
#include <string_view>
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

EM_JS(void, zav_page_runs, (const char* program_args, int crt, int scale, int scaling), {
  Module.page.runs(UTF8ToString(program_args), crt !== 0, scale, scaling);
});

EM_JS(void, zav_page_ended, (int status, double frames, double seconds, const char* stats,
                             const char* errors), {
  Module.page.ended(status, frames, seconds, UTF8ToString(stats), UTF8ToString(errors));
});

void report_end(int status, const std::string& errors) {
  zav_page_ended(status, 0, 0, "", errors.c_str());
}

int run(std::string_view query) {
  using namespace zav;
  if (query.size() > web::max_query_length) {  // the page refuses these itself first
    report_end(2, "The URL's query is too long for the page.");
    return 2;
  }
  const web::PageArguments page_args = web::host_arguments(web::parse_query(query));
  if (!page_args.error.empty()) {
    report_end(2, page_args.error);
    return 2;
  }
  const host::ParseResult parsed = host::parse_host_options(page_args.args);
  if (!parsed.ok()) {
    report_end(2, parsed.error);
    return 2;
  }
  const host::HostOptions& options = parsed.options;
  std::string program_args;
  for (const std::string& arg : options.program_args) {
    program_args += (program_args.empty() ? "" : " ") + arg;
  }
  zav_page_runs(program_args.c_str(), options.aspect == host::Aspect::crt ? 1 : 0,
                options.scale_given ? options.scale : 0, static_cast<int>(options.scaling));

  machine::MachineOptions machine_options = host::machine_options(options, data_directory);
  machine_options.clock.sleep_until = web::page_sleep_until;
  machine::Machine machine(machine_options);
  web::PageScreen screen;

  host::RunSettings settings = host::run_settings(options);
  if (options.frames) settings.screenshot = web::page_screenshot;
  settings.output = web::page_output;
  settings.stop_requested = web::page_stop_requested;
  settings.present_mode = host::PresentMode::inline_calls;  // the page has one thread
  const host::RunReport report = host::run_program(machine, program_main, settings, &screen);

  std::string errors;
  for (const std::string& line : report.errors) errors += line + "\n";
  const int status = host::exit_status(report);
  zav_page_ended(status, static_cast<double>(report.frames), report.seconds,
                 host::stats_line(report).c_str(), errors.c_str());
  return status;
}

}  // namespace

extern "C" {

// query: the URL's query without its "?", size bytes long (the page allocates it).
EMSCRIPTEN_KEEPALIVE int zav_run(const char* query, int size) {
  return run(std::string_view(query, static_cast<std::size_t>(size)));
}

// The picture's place in an area of width x height CSS pixels: at `scale` times its size when
// scale is above 0; else, with whole_multiple, the largest whole multiple of its size that
// fits (the fitted size where none does); else the largest that fits. rect: x, y, width,
// height.
EMSCRIPTEN_KEEPALIVE void zav_layout(int width, int height, int scale, int crt, int whole_multiple,
                                     int* rect) {
  using namespace zav::host;
  const Aspect aspect = crt != 0 ? Aspect::crt : Aspect::square;
  if (scale <= 0 && whole_multiple != 0) {
    scale = std::min(width / picture_width, height / shape_height(aspect));
  }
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
