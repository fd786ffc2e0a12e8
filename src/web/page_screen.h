// The picture and the keys through the web page: the page on show goes to the page's canvas
// (640 x 400 RGBA, in a buffer that the page reads in place from the module's memory), and the
// keys the page has queued since the last picture come back as the program's keys. Every picture also yields to the browser, so that
// the tab stays responsive whatever the pace of the run; while the tab is hidden the run waits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/run_loop.h"

namespace zav::web {

// Pixels in the byte order of a canvas's ImageData: R, G, B, A (rgba as many as picture).
void to_canvas_pixels(std::span<const uint32_t> picture, std::span<uint32_t> rgba);

// Only the lines that changed since the last present are converted and put on the canvas (all
// of them where the lines' versions are not known).
class PageScreen final : public host::Screen {
 public:
  bool open(std::string& error) override;
  void present(std::span<const uint32_t> picture) override { present_lines(picture, {}); }
  void present_lines(std::span<const uint32_t> picture,
                     std::span<const uint64_t> versions) override;
  void pump_events(host::InputSink& input) override;
  void stop_drawing() override { stopped_ = true; }

 private:
  bool stopped_ = false;
  std::vector<uint32_t> rgba_;     // the picture as the canvas takes it, read by the page in place
  std::vector<uint64_t> shown_;    // per line: the version of it in rgba_ (0: none yet)
  std::vector<int32_t> runs_;      // rows changed in this present: first, count, first, ...
};

// The run's screenshot as the page's picture: a PNG data URL that the page writes into the
// text of its element "zav-picture".
bool page_screenshot(std::span<const uint32_t> picture, std::string& error);

// The real clock's sleeper: waits for the moment without blocking the browser, and while the
// tab is hidden waits until it is shown again (the run then goes on from the present).
void page_sleep_until(int64_t steady_ns);

// Whether the page has asked the run to end (a restart with other options).
bool page_stop_requested();

// The program's standard output, for the page to show.
void page_output(std::string_view text);

}  // namespace zav::web
