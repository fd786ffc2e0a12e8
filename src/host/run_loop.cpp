#include "host/run_loop.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>

#include "host/fps_overlay.h"
#include "host/line_ends.h"
#include "host/load_failure_hint.h"
#include "host/presenter.h"
#include "host/termination_signals.h"
#include "machine/graphics_vram.h"
#include "machine/machine.h"
#include "machine/scan_out.h"

namespace zav::host {

namespace {

using WallClock = std::chrono::steady_clock;

// One refresh of the PC-98's 400-line display, 56.42 a second.
constexpr auto display_period = std::chrono::nanoseconds(17'723'000);
// No retrace wait for this long: the program draws as fast as it can (benchmark mode), so the
// picture is presented from the page switches instead.
constexpr auto retrace_gap = 3 * display_period;

constexpr uint8_t esc_key = 0x00;

enum class EndReason : uint8_t { limit, signal, closed, no_window };

// Everything the picture on show depends on: when none of it changed, neither did the picture.
struct ShownState {
  bool display_on = false;
  int page = 0;
  uint64_t page_writes = 0;
  std::array<uint32_t, 16> colours{};
  bool operator==(const ShownState&) const = default;
};

ShownState shown_state(machine::Machine& m) {
  ShownState s;
  s.display_on = m.graphics_display_on();
  s.page = m.display_page();
  s.page_writes = m.vram().writes(s.page);
  s.colours = machine::displayed_colours(m.palette());
  return s;
}

class HostRun final : public InputSink {
 public:
  HostRun(machine::Machine& machine, const RunSettings& settings, Screen* screen)
      : machine_(machine), settings_(settings), screen_(screen),
        picture_(std::size_t{machine::Machine::screen_width} * machine::Machine::screen_height) {}

  RunReport run(const ProgramEntry& program);

  void key_down(uint8_t code) override {
    // ESC from the user ends the run: the picture on show is the one to keep.
    if (code == esc_key && !ending_ && settings_.screenshot) take_screenshot();
    machine_.key_down(code);
  }
  void key_up(uint8_t code) override {
    if (code == esc_key && ending_) return;  // the host holds ESC until the program has gone
    machine_.key_up(code);
  }
  void type_key(uint16_t key) override { machine_.type_key(key); }
  void press_break() override { machine_.press_break(); }
  void close_requested() override { end_run(EndReason::closed); }

 private:
  void on_graphics_display(bool on);
  void no_window(const std::string& error);
  bool screen_ready();  // open, or still opening, and the run going on
  void on_retrace();
  void on_display_page(int page);
  void keep_virtual_time_going(WallClock::time_point now);
  void check_end(WallClock::time_point now);
  void end_run(EndReason reason);
  void present(WallClock::time_point now);
  void take_screenshot();
  void write_output(std::string_view text);

  machine::Machine& machine_;
  const RunSettings& settings_;
  Screen* screen_;
  std::optional<Presenter> presenter_;
  std::optional<ShownState> handed_over_;  // what the last picture posted showed
  std::optional<FpsOverlay> fps_;
  std::vector<uint32_t> picture_;
  LineEndFilter line_ends_;
  LoadWatch load_watch_;
  RunReport report_;

  WallClock::time_point start_ = WallClock::now();
  WallClock::time_point last_present_{};
  WallClock::time_point last_retrace_{};
  WallClock::time_point last_switch_{};
  int switches_since_retrace_ = 0;
  bool screen_open_ = false;
  bool screen_failed_ = false;
  bool ending_ = false;
  bool screenshot_written_ = false;
  bool screenshot_failed_ = false;
  int shown_page_ = 0;
};

RunReport HostRun::run(const ProgramEntry& program) {
  if (screen_ != nullptr) {
    presenter_.emplace(*screen_, settings_.present_mode);
    presenter_->start();
    start_ = WallClock::now();  // the run begins once the screen is ready for it
  }
  shown_page_ = machine_.display_page();
  if (settings_.fps_overlay) fps_.emplace(start_);
  machine::HostHooks& hooks = machine_.hooks();
  hooks.graphics_display = [this](bool on) { on_graphics_display(on); };
  hooks.retrace = [this] { on_retrace(); };
  hooks.display_page = [this](int page) { on_display_page(page); };
  hooks.output = [this](std::string_view text) {
    load_watch_.output(text);
    write_output(line_ends_.convert(text));
  };
  hooks.dos_file = [this](const machine::DosFileEvent& event) { load_watch_.file_call(event); };

  std::vector<const char*> argv;
  argv.push_back(program_path);
  for (const std::string& arg : settings_.program_args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  try {
    report_.status = program(machine_, static_cast<int>(argv.size() - 1), argv.data());
  } catch (const machine::ProgramTerminated& terminated) {
    report_.status = terminated.status;
  } catch (const std::bad_alloc&) {
    report_.errors.push_back("zav: out of memory");
    report_.status = 1;
  } catch (const std::exception& e) {
    report_.errors.push_back(std::string("zav: the run broke off: ") + e.what());
    report_.status = 1;
  }
  report_.seconds = std::chrono::duration<double>(WallClock::now() - start_).count();
  write_output(line_ends_.finish());
  hooks = machine::HostHooks{};
  if (auto hint = load_watch_.hint(machine_.options().drive_a)) report_.errors.push_back(*hint);
  if (presenter_) {
    presenter_->close();
    report_.presented = presenter_->presented();
    if (std::string lost = screen_->lost_reason(); !lost.empty()) {
      report_.errors.push_back("zav: " + lost);
      report_.host_failed = true;
      report_.display_lost = true;
    }
  }

  // A run that ended on its own (the user held ESC, or the program stopped by itself) still
  // leaves the picture that is on show now.
  if (settings_.screenshot && !screenshot_written_ && !screenshot_failed_ &&
      !screen_failed_) {
    take_screenshot();
  }
  return report_;
}

void HostRun::write_output(std::string_view text) {
  if (text.empty()) return;
  if (settings_.output) {
    settings_.output(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void HostRun::on_graphics_display(bool on) {
  if (!on || screen_ == nullptr || screen_open_ || screen_failed_ || ending_) return;
  std::string error;
  if (presenter_->open(error)) {
    screen_open_ = true;
    return;
  }
  no_window(error);
}

void HostRun::no_window(const std::string& error) {
  screen_open_ = false;
  screen_failed_ = true;
  report_.host_failed = true;
  report_.errors.push_back("zav: cannot open a window: " + error);
  end_run(EndReason::no_window);
}

bool HostRun::screen_ready() {
  if (ending_ || !screen_open_) return false;
  if (std::string error; presenter_->open_failed(error)) {
    no_window(error);
    return false;
  }
  return true;
}

void HostRun::on_retrace() {
  const auto now = WallClock::now();
  last_retrace_ = now;
  switches_since_retrace_ = 0;
  check_end(now);
  if (!screen_ready()) return;
  // With the machine's real clock every retrace is a refresh of the display; with the virtual
  // clock retraces come as fast as the program waits for them.
  if (machine_.clock().pacing() == machine::Pacing::real || now - last_present_ >= display_period) {
    present(now);
  }
}

void HostRun::on_display_page(int page) {
  const auto now = WallClock::now();
  // A frame goes on show when the page on show changes while the display is on: the start-up's
  // writes of page 0 over page 0 are no frames.
  const bool new_frame = page != shown_page_ && machine_.graphics_display_on();
  shown_page_ = page;
  if (new_frame) {
    ++report_.frames;
    if (fps_) fps_->frame();
    keep_virtual_time_going(now);
  }
  if (ending_) return;
  if (settings_.frames && report_.frames >= *settings_.frames) {
    end_run(EndReason::limit);
    return;
  }
  check_end(now);
  if (!screen_ready()) return;
  if (now - last_retrace_ > retrace_gap && now - last_present_ >= display_period) present(now);
}

// Under the virtual clock time moves only while the program waits for a retrace. Benchmark mode
// never waits, so its ten-second counts would never come: there, frames that follow each other
// with no retrace between them let the machine's time move on by the wall time they took.
// Normal mode waits once a frame, so its runs stay exact.
void HostRun::keep_virtual_time_going(WallClock::time_point now) {
  if (machine_.clock().pacing() != machine::Pacing::virtual_time) return;
  if (++switches_since_retrace_ >= 2) {
    const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_switch_);
    if (spent.count() > 0) machine_.clock().advance(static_cast<uint64_t>(spent.count()));
  }
  last_switch_ = now;
}

void HostRun::check_end(WallClock::time_point now) {
  if (ending_) return;
  const bool stop = settings_.stop_requested ? settings_.stop_requested() : termination_requested();
  if (stop) {
    end_run(EndReason::signal);
  } else if (settings_.seconds &&
             std::chrono::duration<double>(now - start_).count() >= *settings_.seconds) {
    end_run(EndReason::limit);
  }
}

void HostRun::end_run(EndReason reason) {
  if (ending_) return;
  ending_ = true;
  if (reason != EndReason::no_window && settings_.screenshot) take_screenshot();
  if (reason == EndReason::signal && screen_open_) presenter_->stop_drawing();
  machine_.key_down(esc_key);
}

// Scans the picture out only when something it depends on changed; the screen keeps showing
// the last one meanwhile.
void HostRun::present(WallClock::time_point now) {
  last_present_ = now;
  const ShownState state = shown_state(machine_);
  const bool overlay_changed = fps_ && fps_->tick(now);
  if (state != handed_over_ || overlay_changed) {
    handed_over_ = state;
    machine_.scan_out(presenter_->back());
    if (fps_) fps_->draw(presenter_->back());
    presenter_->post();
  }
  presenter_->deliver(*this);
}

void HostRun::take_screenshot() {
  machine_.scan_out(picture_);
  std::string error;
  if (settings_.screenshot(picture_, error)) {
    screenshot_written_ = true;
    return;
  }
  if (!screenshot_failed_) report_.errors.push_back("zav: cannot write the screenshot " + error);
  screenshot_failed_ = true;
  report_.host_failed = true;
}

}  // namespace

RunReport run_program(machine::Machine& machine, const ProgramEntry& program,
                      const RunSettings& settings, Screen* screen) {
  HostRun run(machine, settings, screen);
  return run.run(program);
}

std::string stats_line(const RunReport& report) {
  const double rate = report.seconds > 0 ? static_cast<double>(report.frames) / report.seconds : 0;
  char line[128];
  std::snprintf(line, sizeof line, "%llu frames in %.2f s, %.2f frames/s, %llu presented",
                static_cast<unsigned long long>(report.frames), report.seconds, rate,
                static_cast<unsigned long long>(report.presented));
  return line;
}

int exit_status(const RunReport& report) {
  return report.host_failed && report.status == 0 ? 1 : report.status;
}

}  // namespace zav::host
