#include "host/run_loop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "host/fps_overlay.h"
#include "host/load_failure_hint.h"
#include "host/message_prefix.h"
#include "host/present_pacing.h"
#include "host/program_output.h"
#include "host/run_end.h"
#include "host/termination_signals.h"
#include "machine/chips/graphics_vram.h"
#include "machine/machine.h"
#include "machine/chips/scan_out.h"

namespace zav::host {

namespace {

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

// How long a screen that does not get ready is waited for where the run has no time limit: the
// connection, a question to the GPU (which a child gives up on after 5 s) and the window.
constexpr double mute_screen_patience_s = 10;

FpsOverlay::Clock::time_point overlay_time(int64_t steady_ns) {
  return FpsOverlay::Clock::time_point(std::chrono::nanoseconds(steady_ns));
}

class HostRun final : public InputSink, public ProgramEvents {
 public:
  HostRun(machine::Machine& machine, const RunSettings& settings, Screen* screen)
      : machine_(machine), settings_(settings), screen_(screen), driver_(machine, *this),
        pacing_(machine.clock().pacing()),
        limits_{settings.frames, settings.seconds, settings.stop_requested},
        screenshot_(machine, settings.screenshot, settings.translate), output_(settings.output) {}

  RunReport run(const ProgramEntry& program);

  // The screen's events.
  void key_down(uint8_t code) override {
    // ESC from the user ends the run: the picture on show now is the one to keep.
    if (code == esc_key && !driver_.ending()) screenshot_.take();
    machine_.key_down(code);
  }
  void key_up(uint8_t code) override { driver_.key_up(code); }
  void type_key(uint16_t key) override { machine_.type_key(key); }
  void press_break() override { machine_.press_break(); }
  void close_requested() override { end_run(EndReason::closed); }

  // The machine's.
  void retrace() override;
  void page_written(bool new_frame) override;
  void output(std::string_view text) override { output_.write(text); }
  void file_call(const machine::DosFileEvent& event) override { load_watch_.file_call(event); }

 private:
  // none: headless; prepared: not yet opened; failed: none could be had.
  enum class Window : uint8_t { none, prepared, open, failed };

  int64_t now() const { return machine_.clock().steady_ns(); }
  bool signal_came() const;
  bool screen_given_up() const;
  void frame_shown(int64_t now_ns);
  void window_failed(const std::string& error);  // told, for the report
  void no_window(const std::string& error);       // told, and the run ends
  bool screen_ready();  // open, or still opening, and the run going on
  void look_at_end(int64_t now_ns);
  void end_run(EndReason reason);
  void present(int64_t now_ns);

  machine::Machine& machine_;
  const RunSettings& settings_;
  Screen* screen_;
  ProgramDriver driver_;
  std::unique_ptr<Presenter> presenter_;
  Window window_ = Window::none;
  PresentPacing pacing_;
  EndLimits limits_;
  RunScreenshot screenshot_;
  ProgramOutput output_;
  LoadWatch load_watch_;
  std::optional<FpsOverlay> fps_;
  std::optional<ShownState> handed_over_;  // what the last picture posted showed
  // What each of the presenter's buffers, which take turns, holds of the scan-out (found by
  // their place): each gets only the lines it lacks.
  struct HeldLines {
    const uint32_t* buffer = nullptr;
    std::vector<uint64_t> lines;
  };
  std::array<HeldLines, 4> held_;
  std::span<uint64_t> held_for(std::span<const uint32_t> buffer);
  int64_t begun_ns_ = 0;  // before the screen was started
  int64_t start_ns_ = 0;
  bool screen_answered_ = false;  // the screen got ready before the end was asked for
  std::optional<int64_t> last_frame_ns_;
  RunReport report_;
};

bool HostRun::signal_came() const {
  return settings_.stop_requested ? settings_.stop_requested() : termination_requested();
}

// A screen that has not got ready (a display that accepts the connection and never answers,
// an X server stopped) is waited for until the run's --seconds would be over, or for a while
// where the run has no time limit; then the run ends as on a signal, without it.
bool HostRun::screen_given_up() const {
  if (screen_answered_) return false;
  const double waited = static_cast<double>(now() - begun_ns_) / 1e9;
  return waited >= mute_screen_patience_s || (settings_.seconds && waited >= *settings_.seconds);
}

RunReport HostRun::run(const ProgramEntry& program) {
  begun_ns_ = now();
  std::string no_thread;
  if (screen_ != nullptr) {
    try {
      presenter_ = make_presenter(*screen_, settings_.present_mode,
                                  [this] { return signal_came() || screen_given_up(); });
      screen_answered_ = presenter_->start();
      window_ = Window::prepared;
    } catch (const std::system_error& e) {
      // No thread for the window (the process short of memory or of threads): the run ends as
      // where no window can be had, its screenshot written.
      presenter_.reset();
      no_thread = say(settings_.translate, "no thread could be started for the window: %s", {e.what()});
    } catch (const std::bad_alloc&) {
      presenter_.reset();
      no_thread = say(settings_.translate, "out of memory");
    }
  }
  start_ns_ = now();  // the run begins once the screen is ready for it
  if (!no_thread.empty()) {
    no_window(no_thread);
  } else if (screen_ != nullptr && !screen_answered_ && !signal_came()) {
    end_run(EndReason::limit);
  }
  if (settings_.fps_overlay) fps_.emplace(overlay_time(start_ns_));

  try {
    report_.status = driver_.run(program, settings_.program_args);
    if (auto hint = load_watch_.hint(report_.status, machine_.options(), program,
                                     settings_.program_args, settings_.translate)) {
      report_.errors.push_back(*hint);
    }
  } catch (const std::bad_alloc&) {
    report_.errors.push_back(message(say(settings_.translate, "out of memory")));
    report_.status = 1;
  } catch (const std::exception& e) {
    report_.errors.push_back(
        message(say(settings_.translate, "the run broke off: %s", {unprefixed(e.what())})));
    report_.status = 1;
  }
  report_.seconds = static_cast<double>(now() - start_ns_) / 1e9;
  report_.frames = driver_.frames();
  output_.finish();
  if (presenter_) {
    presenter_->close();
    // A window that opens on the present thread may fail after the run's last look (a short
    // run, a slow display): it is told all the same.
    if (std::string error; window_ == Window::open && presenter_->open_failed(error)) {
      window_failed(error);
    }
    report_.presented = presenter_->frames_presented();
    const bool abandoned = presenter_->screen_abandoned();
    if (std::string lost = screen_->lost_reason(); !lost.empty()) {
      report_.errors.push_back(message(lost));
      report_.host_failed = true;
      report_.display_lost = true;
    } else if (abandoned && !screen_answered_) {
      report_.errors.push_back(message(say(settings_.translate,
                                           "%s does not answer: no window could be opened",
                                           {screen_->display_name()})));
      report_.host_failed = true;
    } else if (abandoned) {
      report_.errors.push_back(message(
          say(settings_.translate, "the display did not answer after the end was asked for: zav "
                                   "ends without closing its window")));
      report_.host_failed = true;
    }
    if (abandoned) {
      // Its thread hangs in it and may yet wake up: it stays, and the process ends without it.
      report_.screen_abandoned = true;
      static_cast<void>(presenter_.release());
    }
  }

  // A run that ended on its own (the user held ESC, or the program stopped by itself) still
  // leaves the picture that is on show now.
  screenshot_.write();
  if (!screenshot_.error().empty()) {
    report_.errors.push_back(screenshot_.error());
    report_.host_failed = true;
  }
  return report_;
}

void HostRun::window_failed(const std::string& error) {
  window_ = Window::failed;
  report_.host_failed = true;
  report_.errors.push_back(
      message(say(settings_.translate, "cannot open a window: %s", {unprefixed(error)})));
}

void HostRun::no_window(const std::string& error) {
  window_failed(error);
  end_run(EndReason::no_window);
}

bool HostRun::screen_ready() {
  if (driver_.ending() || window_ != Window::open) return false;
  if (std::string error; presenter_->open_failed(error)) {
    no_window(error);
    return false;
  }
  return true;
}

void HostRun::retrace() {
  const int64_t t = now();
  pacing_.retrace(t);
  look_at_end(t);
  if (screen_ready() && pacing_.due_at_retrace(t)) present(t);
}

void HostRun::page_written(bool new_frame) {
  const int64_t t = now();
  if (new_frame) frame_shown(t);
  look_at_end(t);
  if (screen_ready() && pacing_.due_at_frame(t)) present(t);
}

void HostRun::frame_shown(int64_t now_ns) {
  if (fps_) fps_->frame();
  // Under the virtual clock a program that never waits would see its time stand still.
  machine_.clock().frame_shown(last_frame_ns_ ? static_cast<uint64_t>(now_ns - *last_frame_ns_) : 0);
  last_frame_ns_ = now_ns;
  // The window is shown with the first frame: a run that ends before it maps none.
  if (window_ == Window::prepared && !driver_.ending()) {
    std::string error;
    if (presenter_->open(error)) {
      window_ = Window::open;
    } else {
      no_window(error);
    }
  }
}

void HostRun::look_at_end(int64_t now_ns) {
  if (driver_.ending()) return;
  if (auto reason = end_due(limits_, driver_.frames(), now_ns - start_ns_)) end_run(*reason);
}

void HostRun::end_run(EndReason reason) {
  if (driver_.ending()) return;
  screenshot_.take();
  if (reason == EndReason::signal && window_ == Window::open) presenter_->stop_drawing();
  driver_.end();
}

std::span<uint64_t> HostRun::held_for(std::span<const uint32_t> buffer) {
  HeldLines* free = nullptr;
  for (HeldLines& h : held_) {
    if (h.buffer == buffer.data()) return h.lines;
    if (h.buffer == nullptr && free == nullptr) free = &h;
  }
  HeldLines& h = free != nullptr ? *free : held_[0];  // more buffers than kept: one starts over
  h.buffer = buffer.data();
  h.lines.assign(machine::scan_out_height, 0);
  return h.lines;
}

// Scans the picture out only when something it depends on changed; the screen keeps showing
// the last one meanwhile.
void HostRun::present(int64_t now_ns) {
  pacing_.presented(now_ns);
  const ShownState state = shown_state(machine_);
  const bool overlay_changed = fps_ && fps_->tick(overlay_time(now_ns));
  if (state != handed_over_ || overlay_changed) {
    handed_over_ = state;
    const std::span<uint32_t> back = presenter_->back();
    const std::span<uint64_t> held = held_for(back);
    machine_.scan_out(back, held);
    if (fps_) {
      fps_->draw(back);
      std::fill(held.begin(), held.end(), 0);  // drawn over: all of it again next time
    }
    presenter_->post(driver_.frames(), held);
  }
  presenter_->deliver(*this);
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
