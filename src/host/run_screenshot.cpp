/*
 * Scans the machine's picture into a buffer held here and passes it to the sink, at most once.
 */
#include "host/run_screenshot.h"

#include <utility>

#include "host/screen.h"

namespace zav::host {

RunScreenshot::RunScreenshot(machine::Machine& machine, ScreenshotSink sink)
    : machine_(machine), sink_(std::move(sink)), settled_(!sink_) {}

void RunScreenshot::take() {
  if (settled_) return;
  // Set before the sink is called, so a failed write is not tried again.
  settled_ = true;
  picture_.resize(picture_pixels);
  machine_.scan_out(picture_);
  std::string error;
  if (!sink_(picture_, error)) error_ = "zav: cannot write the screenshot " + error;
}

}  // namespace zav::host
