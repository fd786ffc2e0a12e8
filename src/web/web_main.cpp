// The web page's host: the page calls zav_run with its URL's query; the run takes the host's
// options from it, tells the page what runs (so that its controls show it), runs the program
// on the machine and reports how it ended, yielding to the browser at every retrace wait and
// every picture. The page calls zav_layout to place the picture in its window as the native
// window places it.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "host/host_main.h"
#include "host/picture_scaling.h"
#include "web/page_options.h"
#include "web/page_screen.h"

namespace {

using namespace zav;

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

// The program's standard output goes to the page as it comes.
class PageOutput final : public host::OutputStream {
 public:
  void write(std::string_view text) override { web::page_output(text); }
  std::string failure() const override { return {}; }
};

// Standard error is kept for the page's word on how the run ended.
class PageErrors final : public host::OutputStream {
 public:
  void write(std::string_view text) override { text_ += text; }
  std::string failure() const override { return {}; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// What the page adds to the host core's run: its canvas and keys, the pattern files it
// fetched, a sleeper that yields to the browser, its picture as the screenshot of a run of
// so many frames, its own way to stop a run, one thread, and its controls told what runs.
class PagePlatform final : public host::Platform {
 public:
  host::OutputStream& out() override { return out_; }
  host::OutputStream& err() override { return errors_; }
  host::DataSource default_data() override { return {data_directory, {}}; }
  host::Sleeper sleeper() override { return web::page_sleep_until; }
  std::unique_ptr<host::Screen> make_screen(const host::HostOptions&) override {
    return std::make_unique<web::PageScreen>();
  }
  OutputFile output_file(const std::filesystem::path&) override { return {no_files, {}}; }
  std::string encode_png(std::span<const uint32_t>, std::vector<uint8_t>&) override {
    return no_files;
  }
  host::ScreenshotSink default_screenshot(const host::HostOptions& options) override {
    return options.frames ? host::ScreenshotSink(web::page_screenshot) : host::ScreenshotSink();
  }
  std::function<bool()> stop_requested() override { return web::page_stop_requested; }
  host::PresentMode present_mode() const override { return host::PresentMode::inline_calls; }

  void run_starts(const host::HostOptions& options) override {
    std::string program_args;
    for (const std::string& arg : options.program_args) {
      program_args += (program_args.empty() ? "" : " ") + arg;
    }
    zav_page_runs(program_args.c_str(), options.aspect == host::Aspect::crt ? 1 : 0,
                  options.scale_given ? options.scale : 0, static_cast<int>(options.scaling));
  }
  void run_over(int status, const host::RunReport* report) override {
    if (report == nullptr) {
      report_end(status, errors_.text());
      return;
    }
    zav_page_ended(status, static_cast<double>(report->frames), report->seconds,
                   host::stats_line(*report).c_str(), errors_.text().c_str());
  }

 private:
  // Where the page puts the pattern files it has fetched: drive A:.
  static constexpr const char* data_directory = "/zav";
  static constexpr const char* no_files = "the page writes no files";
  PageOutput out_;
  PageErrors errors_;
};

int run(std::string_view query) {
  if (query.size() > web::max_query_length) {  // the page refuses these itself first
    report_end(2, "The URL's query is too long for the page.");
    return 2;
  }
  const web::PageArguments page_args = web::host_arguments(web::parse_query(query));
  if (!page_args.error.empty()) {
    report_end(2, page_args.error);
    return 2;
  }
  PagePlatform platform;
  return host::host_main(page_args.args, program_main, platform);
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
