// The run's screenshot, decided in one place: the picture on show at the moment the run is
// asked to end (the user's ESC, a limit, a signal, the window closed or not to be had), or
// when the program ends by itself. It is the machine's picture, so a window that could not be
// had, or a display that went away or hung, costs it nothing. Taken once; a failure is told
// once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/translation.h"
#include "machine/machine.h"

namespace zav::host {

// Keeps the picture on show (picture_pixels, 0x00RRGGBB) as the run's screenshot: a PNG file
// for the command line, the page's picture on the web. False, with the reason in error, when
// it cannot; the reason names where the picture was to go.
using ScreenshotSink = std::function<bool(std::span<const uint32_t> picture, std::string& error)>;

// The picture as PNG bytes, and the bytes written to a file looked at before: empty when done,
// else why not.
using PngEncoder = std::function<std::string(std::span<const uint32_t> picture,
                                             std::vector<uint8_t>& png)>;
using FileWriter = std::function<std::string(std::span<const uint8_t> bytes)>;

// The screenshot as a PNG file at path; its errors begin with the path.
ScreenshotSink png_file_screenshot(std::filesystem::path path, PngEncoder encode,
                                   FileWriter write);

class RunScreenshot {
 public:
  RunScreenshot(machine::Machine& machine, ScreenshotSink sink, Translation translate = {});

  // The end is asked for, or the program has ended: the picture on show now is the one, if
  // none was taken yet. It is kept until write().
  void take();
  // Hands the picture taken (or, if none was, the one on show now) to where it goes, once: at
  // the run's very end, after the window has been given up, so that the memory its libraries
  // held is there for the encoding (a process under an address-space limit).
  void write();
  // Why it could not be written, for standard error; empty when it was, or none was wanted.
  const std::string& error() const { return error_; }

 private:
  machine::Machine& machine_;
  ScreenshotSink sink_;
  bool taken_;    // the picture is in picture_, or none is wanted
  bool settled_;  // written, tried, or not wanted
  std::vector<uint32_t> picture_;
  // Address space held back for the encoding (the picture in RGB, libpng's and zlib's state,
  // the PNG itself: about 1.2 MB), given back just before it, for a run that ran out of memory.
  static constexpr std::size_t encoding_room = std::size_t{2} << 20;
  std::unique_ptr<char[]> room_;
  std::string error_;
  Translation translate_;
};

}  // namespace zav::host
