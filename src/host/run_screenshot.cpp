#include "host/run_screenshot.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "host/message_prefix.h"
#include "host/screen.h"

namespace zav::host {

RunScreenshot::RunScreenshot(machine::Machine& machine, ScreenshotSink sink, Translation translate)
    : machine_(machine), sink_(std::move(sink)), taken_(!sink_), settled_(!sink_),
      translate_(std::move(translate)) {
  // Held from the start: taking the picture at the end, short of memory as that may be, asks
  // for none, and the room that encoding it takes is there to be given back, where it can be
  // had. The room is never touched, so it costs address space only.
  if (sink_) {
    picture_.resize(picture_pixels);
    room_.reset(new (std::nothrow) char[encoding_room]);
  }
}

void RunScreenshot::take() {
  if (taken_) return;
  taken_ = true;
  machine_.scan_out(picture_);
}

void RunScreenshot::write() {
  take();
  if (settled_) return;
  settled_ = true;
  room_.reset();
  std::string error;
  // TRANSLATORS: the file's name and why it could not be written, after a colon.
  if (!sink_(picture_, error)) error_ = message(say(translate_, "cannot write the screenshot %s", {error}));
}

ScreenshotSink png_file_screenshot(std::filesystem::path path, PngEncoder encode,
                                   FileWriter write) {
  return [path = std::move(path), encode = std::move(encode), write = std::move(write)](
             std::span<const uint32_t> picture, std::string& error) {
    std::vector<uint8_t> png;
    try {
      error = encode(picture, png);
      if (error.empty()) error = write(png);
    } catch (const std::bad_alloc&) {
      error = std::strerror(ENOMEM);
    }
    if (error.empty()) return true;
    error = path.string() + ": " + error;
    return false;
  };
}

}  // namespace zav::host
