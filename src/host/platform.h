// What a platform gives the host core for a run (host_main.h): its standard output and error,
// drive A:'s default, the clock's sleeper, the window, the screenshot's PNG encoder and file
// writer, and the few things that one host does apart from the others. Everything else about a
// run (its options, settings, pacing, end, screenshot, closing lines and exit status) is the
// core's, the same on every host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/output_stream.h"
#include "host/run_loop.h"
#include "host/screen.h"
#include "host/translation.h"
#include "machine/drive/drive_files.h"

namespace zav::host {

// Waits until the steady clock (std::chrono::steady_clock, nanoseconds since its epoch) reads
// the deadline. It may wake early: the machine's clock then sleeps again for what is left.
using Sleeper = std::function<void(int64_t deadline_ns)>;

// Drive A: where --data names no folder: a folder of the host's disk, or the files in memory.
struct DataSource {
  std::filesystem::path folder;
  std::vector<machine::MemoryFile> files;  // used where folder is empty
  std::vector<std::string> notes;          // lines for standard error about the lookup
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual OutputStream& out() = 0;
  virtual OutputStream& err() = 0;
  // The host's messages and --help in the user's language; empty: English.
  virtual Translation translation() const { return {}; }
  // What --help says after the host options (a Windows screen saver's verbs); empty: nothing.
  virtual std::string help_addendum() const { return {}; }

  virtual DataSource default_data() = 0;
  // The real clock's sleeper; empty: the machine's thread sleeps.
  virtual Sleeper sleeper() { return {}; }
  // The window the options ask for; asked only for a run that is not headless.
  virtual std::unique_ptr<Screen> make_screen(const HostOptions& options) = 0;

  // The screenshot's file, looked at once before the run: why it could never be written there
  // (empty: it may be), and what writes the bytes to it at the end.
  struct OutputFile {
    std::string problem;
    FileWriter write;
  };
  virtual OutputFile output_file(const std::filesystem::path& path) = 0;
  // The picture (picture_width x picture_height, 0x00RRGGBB) as PNG bytes: empty when done,
  // else why not.
  virtual std::string encode_png(std::span<const uint32_t> picture, std::vector<uint8_t>& png) = 0;
  // Where the picture on show at the end goes when no --screenshot is given (the web page's
  // picture); empty: nowhere.
  virtual ScreenshotSink default_screenshot(const HostOptions&) { return {}; }

  // Whether the end has been asked for; empty: termination_requested().
  virtual std::function<bool()> stop_requested() { return {}; }
  virtual PresentMode present_mode() const { return PresentMode::own_thread; }

  // The options are taken and the run is about to start (the web page's controls show them).
  virtual void run_starts(const HostOptions&) {}
  // The run is over, or none was made (report null): every line is written, the status is
  // the process's (the web page shows how it ended).
  virtual void run_over(int /*status*/, const RunReport* /*report*/) {}
};

}  // namespace zav::host
