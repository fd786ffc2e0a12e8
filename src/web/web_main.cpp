// The web page's host: the page calls zav_run with its URL's query; the run takes the host's
// options from it, tells the page what runs (so that its controls show it), runs the program
// on the machine and reports how it ended, yielding to the browser at every retrace wait and
// every picture. The page calls zav_layout to place the picture in its window as the native
// window places it.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "host/host_main.h"
#include "host/picture_scaling.h"
#include "host/window_placement.h"
#include "web/page_options.h"
#include "web/page_screen.h"
#include "web/page_translation.h"

namespace {

using namespace zav;

EM_JS(void, zav_page_runs, (const char* program_args, int crt, int scale, int scaling), {
  Module.page.runs(UTF8ToString(program_args), crt !== 0, scale, scaling);
});

EM_JS(void, zav_page_placed, (const char* note), { Module.page.placed(UTF8ToString(note)); });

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

web::PageLanguage language_of(int japanese) {
  return japanese != 0 ? web::PageLanguage::japanese : web::PageLanguage::english;
}

// The page's words, one table a language.
struct PageTexts {
  const char* too_long;
  const char* no_files;
};

constexpr PageTexts english_texts{"The URL's query is too long for the page.",
                                  "the page writes no files"};
constexpr PageTexts japanese_texts{"URL のクエリーが、このページには長すぎます。",
                                   "このページはファイルを書き出しません"};

const PageTexts& texts_of(web::PageLanguage language) {
  return language == web::PageLanguage::japanese ? japanese_texts : english_texts;
}

// What the page adds to the host core's run: its canvas and keys, the pattern files it
// fetched, a sleeper that yields to the browser, its picture as the screenshot of a run of
// so many frames, its own way to stop a run, one thread, and its controls told what runs.
class PagePlatform final : public host::Platform {
 public:
  explicit PagePlatform(web::PageLanguage language)
      : texts_(texts_of(language)), translation_(web::page_translation(language)) {}

  host::Translation translation() const override { return translation_; }
  host::OutputStream& out() override { return out_; }
  host::OutputStream& err() override { return errors_; }
  host::DataSource default_data() override { return {data_directory, {}, {}}; }
  host::Sleeper sleeper() override { return web::page_sleep_until; }
  std::unique_ptr<host::Screen> make_screen(const host::HostOptions&) override {
    return std::make_unique<web::PageScreen>();
  }
  OutputFile output_file(const std::filesystem::path&) override {
    return {texts_.no_files, {}};
  }
  std::string encode_png(std::span<const uint32_t>, std::vector<uint8_t>&) override {
    return texts_.no_files;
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
  const PageTexts& texts_;
  host::Translation translation_;
  PageOutput out_;
  PageErrors errors_;
};

int run(std::string_view query, web::PageLanguage language) {
  if (query.size() > web::max_query_length) {  // the page refuses these itself first
    report_end(2, texts_of(language).too_long);
    return 2;
  }
  const web::PageArguments page_args = web::host_arguments(web::parse_query(query), language);
  if (!page_args.error.empty()) {
    report_end(2, page_args.error);
    return 2;
  }
  PagePlatform platform(language);
  return host::host_main(page_args.args, program_main, platform);
}

}  // namespace

extern "C" {

// query: the URL's query without its "?", size bytes long (the page allocates it); japanese:
// not 0 where the page speaks Japanese.
EMSCRIPTEN_KEEPALIVE int zav_run(const char* query, int size, int japanese) {
  return run(std::string_view(query, static_cast<std::size_t>(size)), language_of(japanese));
}

// The longest query that zav_run takes, for the page's own word on a longer one.
EMSCRIPTEN_KEEPALIVE int zav_max_query_length() {
  return static_cast<int>(zav::web::max_query_length);
}

// The picture's place in the page's area of width x height CSS pixels, shown at `ratio` device
// pixels to the CSS pixel, by the rule of every host's window: at `scale` (above 0: the URL's
// scale=N) the window of that scale, or the largest that fits the area, said by the same line
// as the native hosts say it, in the page's language (japanese not 0: Japanese; handed to the
// page's placed()); else, and where not even scale 1
// fits, the fit for the way of scaling. out: the place's x, y, width and height (CSS pixels),
// then the canvas's width and height (device pixels: the picture's own size, or for sharp
// scaling the next whole multiple at or above the place, which the browser smooths down).
EMSCRIPTEN_KEEPALIVE void zav_layout(int width, int height, int scale, int crt, int scaling,
                                     double ratio, int japanese, int* out) {
  using namespace zav::host;
  const Aspect aspect = crt != 0 ? Aspect::crt : Aspect::square;
  const auto how = static_cast<Scaling>(scaling);
  PictureRect r;
  std::string note;
  // Where not even scale 1 fits (a phone), the picture is fitted as without a scale: a page
  // larger than its window could not be moved on a touch screen.
  WindowPlacement window;
  if (scale > 0) {
    window = place_window(scale, true, aspect, width, height,
                          zav::web::page_translation(language_of(japanese)));
  }
  if (scale > 0 && window.width <= width && window.height <= height) {
    r = {(width - window.width) / 2, (height - window.height) / 2, window.width, window.height};
  } else {
    r = place_picture(width, height, aspect, how);
  }
  if (window.scale < scale) note = std::move(window.note);
  zav_page_placed(note.c_str());
  const PictureSize canvas = sharp_prescale(
      {0, 0, static_cast<int>(std::lround(r.width * ratio)),
       static_cast<int>(std::lround(r.height * ratio))},
      how);
  const int values[] = {r.x, r.y, r.width, r.height, canvas.width, canvas.height};
  std::copy(std::begin(values), std::end(values), out);
}

}  // extern "C"
