// The picture in Windows windows through GDI: one window of its own (at --scale, or full screen
// on the main monitor), one window on every monitor (the screen saver's /s), or a child of
// another program's window at that window's size (the settings' preview, /p, or --window-id).
//
// Each window has a device-independent bitmap of its client area's size. The host's scaler
// draws the picture into it (only the lines that changed) and GDI copies those rows to the
// window; the bitmap also answers WM_PAINT. Why GDI and not Direct3D: it works the same on
// every Windows and under Wine, in a preview's child window and over remote desktops, needs no
// device that can be lost, and a bitmap copy of the rows that changed costs about a memcpy of
// them; the picture changes only in part from frame to frame.
//
// The windows are made, drawn and pumped on one thread (the presenter's): Windows delivers a
// window's messages on the thread that made it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/input_events.h"
#include "host/input_rules.h"
#include "host/picture_scaling.h"
#include "host/screen.h"
#include "win/saver_layout.h"

namespace zav::win {

enum class WindowPlan : uint8_t { own_window, full_screen, every_monitor, child };

struct GdiScreenOptions {
  WindowPlan plan = WindowPlan::own_window;
  int scale = 2;
  bool scale_given = false;     // --scale was on the command line: say so when it is lowered
  host::Aspect aspect = host::Aspect::square;
  host::Scaling scaling = host::Scaling::sharp;
  HWND parent = nullptr;        // child: the window to draw in
  bool end_on_input = false;    // a key, a button, the wheel or a move of the mouse ends the run
  std::vector<ScreenArea> monitors;  // every_monitor: where the windows go (system_monitors())
};

// The monitors as Windows has them now; the main screen alone where it tells none.
std::vector<ScreenArea> system_monitors();

class GdiScreen final : public host::Screen {
 public:
  explicit GdiScreen(const GdiScreenOptions& options);
  ~GdiScreen() override;
  GdiScreen(const GdiScreen&) = delete;
  GdiScreen& operator=(const GdiScreen&) = delete;

  bool open(std::string& error) override;
  void present(std::span<const uint32_t> picture) override;
  // Draws only the lines whose versions changed, and keeps only those for a repaint.
  void present_lines(std::span<const uint32_t> picture,
                     std::span<const uint64_t> versions) override;
  void pump_events(host::InputSink& input) override;
  void stop_drawing() override;
  void close() override;

 private:
  struct Surface;

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT handle(Surface& surface, UINT message, WPARAM w, LPARAM l);
  bool make_window(const RECT& area, DWORD style, DWORD ex_style, HWND parent, std::string& error);
  void draw(Surface& surface, std::span<const uint32_t> picture,
            std::span<const uint64_t> versions);

  GdiScreenOptions options_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  host::InputRules input_rules_;
  host::InputEvents events_;  // from the window procedure, until the next pump hands them on
  std::vector<uint32_t> last_picture_;  // for a redraw at a new size
  std::vector<uint64_t> last_versions_;  // of its lines (empty: not known)
  bool stopped_ = false;
  bool cursor_hidden_ = false;
};

}  // namespace zav::win
