/*
 * Shows the program's picture in one or more Win32 windows through GDI and gathers their input.
 * open() makes the windows that the plan asks for, each with a Surface. present_lines() keeps a
 * copy of the picture and has draw() scale it into each surface's bitmap and copy that to the
 * window. Window messages come back through window_proc() to handle(), which repaints from the
 * bitmap or notes input in events_; pump_events() dispatches them and then hands events_ to the
 * program. Windows belong to the thread that made them, so open() and pump_events() need the same
 * thread.
 */
#include "win/gdi_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/window_placement.h"
#include "win/win_keys.h"

namespace zav::win {

namespace {

constexpr const wchar_t* window_class = L"zav";

}  // namespace

// The callback captures nothing, so the list reaches it through the LPARAM. Areas are in desktop
// coordinates: a monitor from 1920 to 3840 has left 1920 and width 1920.
std::vector<ScreenArea> system_monitors() {
  std::vector<ScreenArea> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT area, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<ScreenArea>*>(list)->push_back(
            {area->left, area->top, area->right - area->left, area->bottom - area->top});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    monitors.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  }
  return monitors;
}

// The window's user data holds this object's address, so it must not move or go while messages can
// still reach it. Without a bitmap, width and height are 0.
struct GdiScreen::Surface {
  GdiScreen* screen = nullptr;
  HWND window = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old_bitmap = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;  // of the bitmap
  host::PictureRect rect;
  host::PictureScaler scaler;

  explicit Surface(host::Scaling scaling) : scaler(scaling) {}

  // A bitmap can't be deleted while a DC holds it, so the old one is selected back first. The zero
  // size makes the next draw() build anew.
  void drop_bitmap() {
    if (memory != nullptr) {
      SelectObject(memory, old_bitmap);
      DeleteDC(memory);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    memory = nullptr;
    bitmap = nullptr;
    bits = nullptr;
    width = height = 0;
  }
};

GdiScreen::GdiScreen(const GdiScreenOptions& options)
    : options_(options), input_rules_(options.end_on_input) {}

GdiScreen::~GdiScreen() { close(); }

// WM_NCCREATE brings the Surface given to CreateWindowExW, which is then kept in the window's user
// data. Messages before that, or after close() has cleared it, get the default handling.
LRESULT CALLBACK GdiScreen::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Surface*>(create->lpCreateParams)->window = window;
  }
  auto* surface = reinterpret_cast<Surface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (surface == nullptr) return DefWindowProcW(window, message, w, l);
  return surface->screen->handle(*surface, message, w, l);
}

// Returning ends a message here; a break passes it on to DefWindowProcW. Input is only noted in
// events_ and reaches the program when pump_events() delivers it.
LRESULT GdiScreen::handle(Surface& surface, UINT message, WPARAM w, LPARAM l) {
  const bool saver = options_.end_on_input;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(surface.window, &paint);
      if (surface.memory != nullptr) {
        BitBlt(dc, 0, 0, surface.width, surface.height, surface.memory, 0, 0, SRCCOPY);
      } else {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      EndPaint(surface.window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the bitmap covers all of it
    case WM_SIZE:
      // The kept picture is drawn again at the new size, with no versions since every line is
      // needed.
      if (!last_picture_.empty() && !stopped_) draw(surface, last_picture_, {});
      return 0;
    // DefWindowProcW would destroy the window at once; here the close is only noted.
    case WM_CLOSE: events_.close_requested(); return 0;
    case WM_DESTROY:
      // A child goes with its parent: the preview was closed.
      surface.window = nullptr;
      // With its window null, draw() skips the surface and close() leaves the dead handle alone.
      events_.close_requested();
      return 0;
    case WM_SETCURSOR:
      if (saver && LOWORD(l) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_ACTIVATEAPP:
      // Another program took over (its window in front, the keyboard its own): a saver ends,
      // as on a key.
      if (saver && options_.plan == WindowPlan::every_monitor && w == FALSE) {
        events_.close_requested();
      }
      break;
    // The low four bits of w are Windows's own: 0xF142 & 0xFFF0 is 0xF140, SC_SCREENSAVE.
    case WM_SYSCOMMAND:
      // A saver that runs keeps another from starting; the display may still turn off.
      if (saver && (w & 0xFFF0) == SC_SCREENSAVE) return 0;
      break;
    case WM_MOUSEMOVE: {
      POINT at;  // on the screen: the same for every window
      if (GetCursorPos(&at)) input_rules_.pointer(at.x, at.y, events_);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      input_rules_.button(events_);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      input_rules_.wheel(events_);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      host::KeyEvent key;
      key.key = pc98_key(static_cast<unsigned>(w));
      key.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      // Bit 30 of l says the key was down before: set on a repeat, but on every release too, hence
      // key.down.
      key.repeat = key.down && (l & (1 << 30)) != 0;
      // AltGr is Ctrl and Alt at once, and types characters of its own.
      key.ctrl = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
      input_rules_.key(key, events_);
      // WM_CHAR is not lost by returning, as TranslateMessage has posted it already. Other keys go
      // on, so that Alt+F4 still closes a window.
      if (saver || w == VK_F10 || w == VK_MENU) return 0;  // no system menu from GRPH
      break;
    }
    case WM_CHAR:
      input_rules_.typed(static_cast<char32_t>(w), events_);
      return 0;
    default: break;
  }
  return DefWindowProcW(surface.window, message, w, l);
}

// The Surface's address reaches window_proc() during CreateWindowExW, before surfaces_ owns it.
// area is the outer frame, not the client area.
bool GdiScreen::make_window(const RECT& area, DWORD style, DWORD ex_style, HWND parent,
                            std::string& error) {
  auto surface = std::make_unique<Surface>(options_.scaling);
  surface->screen = this;
  const HWND window = CreateWindowExW(ex_style, window_class, L"zav", style, area.left, area.top,
                                      area.right - area.left, area.bottom - area.top, parent,
                                      nullptr, GetModuleHandleW(nullptr), surface.get());
  if (window == nullptr) {
    error = "zav: cannot open a window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  surfaces_.push_back(std::move(surface));
  return true;
}

// Registers the class, then makes the windows for the plan, and shows them last. When it returns
// false, windows already made stay in surfaces_ until close().
bool GdiScreen::open(std::string& error) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = window_class;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    error = "zav: cannot register the window class";
    return false;
  }

  switch (options_.plan) {
    case WindowPlan::own_window: {
      // The largest scale that fits the main monitor's work area, as on every host.
      RECT work{};
      if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = {};
      const host::WindowPlacement placed =
          host::place_window(options_.scale, options_.scale_given, options_.aspect,
                             work.right - work.left, work.bottom - work.top);
      if (!placed.note.empty()) {
        const std::string line = placed.note + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }
      RECT area{0, 0, placed.width, placed.height};
      const DWORD style = WS_OVERLAPPEDWINDOW;
      AdjustWindowRectEx(&area, style, FALSE, 0);
      // Centred in the work area (at its corner where the frame does not fit beside it).
      const LONG across = std::max<LONG>(0, (work.right - work.left) - (area.right - area.left));
      const LONG down = std::max<LONG>(0, (work.bottom - work.top) - (area.bottom - area.top));
      // AdjustWindowRectEx put the frame's corner below 0, so it is subtracted. With a work area
      // 1920 wide from 0 and a frame from -8 to 1288, across is 624, and the move of 312 + 8 puts
      // the left edge at 312.
      OffsetRect(&area, work.left + across / 2 - area.left, work.top + down / 2 - area.top);
      if (!make_window(area, style, 0, nullptr, error)) return false;
      break;
    }
    case WindowPlan::full_screen: {
      MONITORINFO info{};
      info.cbSize = sizeof info;
      GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
      if (!make_window(info.rcMonitor, WS_POPUP, WS_EX_APPWINDOW, nullptr, error)) return false;
      break;
    }
    case WindowPlan::every_monitor: {
      for (const SaverWindow& placed :
           saver_windows(options_.monitors, options_.aspect, options_.scaling)) {
        const ScreenArea& m = placed.area;
        const RECT area{m.left, m.top, m.left + m.width, m.top + m.height};
        if (!make_window(area, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, error)) {
          return false;
        }
      }
      if (surfaces_.empty()) {
        error = "zav: no monitor to show the saver on";
        return false;
      }
      // ShowCursor keeps a count, so close() must undo this exactly once; cursor_hidden_ sees to
      // that.
      ShowCursor(FALSE);
      cursor_hidden_ = true;
      break;
    }
    case WindowPlan::child: {
      RECT area{};
      if (!IsWindow(options_.parent) || !GetClientRect(options_.parent, &area)) {
        error = "zav: the window to draw in does not exist";
        return false;
      }
      // A child is placed from its parent's client corner, and GetClientRect's left and top are 0,
      // so it covers the parent's client area.
      if (!make_window(area, WS_CHILD | WS_CLIPSIBLINGS, 0, options_.parent, error)) return false;
      break;
    }
  }
  // Moves count from where the pointer is now: the move that Windows reports when the windows
  // appear under it is no move at all.
  if (POINT at; GetCursorPos(&at)) input_rules_.pointer_origin(at.x, at.y);
  for (const auto& surface : surfaces_) {
    ShowWindow(surface->window, SW_SHOW);
    if (options_.plan != WindowPlan::child) SetForegroundWindow(surface->window);
    // UpdateWindow sends WM_PAINT now, so the window is black before the first picture.
    UpdateWindow(surface->window);
  }
  return true;
}

void GdiScreen::draw(Surface& surface, std::span<const uint32_t> picture,
                     std::span<const uint64_t> versions) {
  if (surface.window == nullptr) return;
  RECT client{};
  GetClientRect(surface.window, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  bool whole = false;
  if (width != surface.width || height != surface.height) {
    surface.drop_bitmap();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At 4 bytes a pixel rows need no padding, so a row is exactly width pixels in bits.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The size is still 0 here, so the next draw() tries again.
    if (surface.bitmap == nullptr) return;
    surface.memory = CreateCompatibleDC(nullptr);
    surface.old_bitmap = SelectObject(surface.memory, surface.bitmap);
    surface.bits = static_cast<uint32_t*>(bits);
    surface.width = width;
    surface.height = height;
    surface.rect = host::place_picture(width, height, options_.aspect, options_.scaling);
    std::fill_n(surface.bits, std::size_t(width) * height, 0u);
    // The new bitmap holds none of the rows drawn so far.
    surface.scaler.forget();
    whole = true;
  }
  GdiFlush();  // GDI is done with the bitmap before it is written
  const std::vector<host::RowSpan>& rows =
      surface.scaler.draw(picture, versions, surface.bits, std::size_t(width), surface.rect);
  const HDC dc = GetDC(surface.window);
  // A new bitmap goes out whole, border and all; later draws copy only the returned rows, as wide
  // as rect.
  if (whole) {
    BitBlt(dc, 0, 0, width, height, surface.memory, 0, 0, SRCCOPY);
  } else {
    for (const host::RowSpan& span : rows) {
      BitBlt(dc, surface.rect.x, span.y, surface.rect.width, span.height, surface.memory,
             surface.rect.x, span.y, SRCCOPY);
    }
  }
  ReleaseDC(surface.window, dc);
}

void GdiScreen::present(std::span<const uint32_t> picture) { present_lines(picture, {}); }

void GdiScreen::present_lines(std::span<const uint32_t> picture,
                              std::span<const uint64_t> versions) {
  if (stopped_) return;
  // Lines can be compared only if the last present had versions too and its picture was the same
  // size; else all of it is copied.
  const bool known = versions.size() >= host::picture_height &&
                     last_versions_.size() == host::picture_height &&
                     last_picture_.size() == picture.size();
  if (!known) {
    last_picture_.assign(picture.begin(), picture.end());
  } else {
    for (std::size_t y = 0; y < host::picture_height; ++y) {
      // Version 0 means unknown and is copied even when the last was 0 too; 7 after 7 is skipped,
      // 8 after 7 copied.
      if (versions[y] != 0 && versions[y] == last_versions_[y]) continue;
      const auto line = picture.begin() + static_cast<std::ptrdiff_t>(y * host::picture_width);
      std::copy(line, line + host::picture_width,
                last_picture_.begin() + static_cast<std::ptrdiff_t>(y * host::picture_width));
    }
  }
  if (versions.size() >= host::picture_height) {
    last_versions_.assign(versions.begin(), versions.begin() + host::picture_height);
  } else {
    // Old versions would no longer describe last_picture_, and a later match would leave a stale
    // line in it.
    last_versions_.clear();
  }
  for (const auto& surface : surfaces_) draw(*surface, picture, versions);
}

// Dispatching runs handle(), which fills events_; the checks after it may add more, and one
// deliver() at the end hands all of it over.
void GdiScreen::pump_events(host::InputSink& input) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (options_.plan == WindowPlan::every_monitor && options_.end_on_input) {
    // The pointer is looked at on every pump too: a move ends the saver even where its
    // windows are not told of it (another window in front of them, its own or another
    // program's, catches the mouse).
    if (POINT at; GetCursorPos(&at)) input_rules_.pointer(at.x, at.y, events_);
  }
  if (options_.plan == WindowPlan::child) {
    // The preview follows its window's size and ends when that window goes.
    RECT area{};
    if (!IsWindow(options_.parent) || !GetClientRect(options_.parent, &area)) {
      events_.close_requested();
    } else if (!surfaces_.empty() && surfaces_.front()->window != nullptr) {
      RECT own{};
      GetClientRect(surfaces_.front()->window, &own);
      if (own.right != area.right || own.bottom != area.bottom) {
        // The new size brings WM_SIZE, which redraws the last picture. The order of the windows
        // and the focus stay as they are.
        SetWindowPos(surfaces_.front()->window, nullptr, 0, 0, area.right, area.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  events_.deliver(input);
}

// Later pictures and resizes draw nothing, while WM_PAINT still shows the bitmap as it stands.
void GdiScreen::stop_drawing() { stopped_ = true; }

void GdiScreen::close() {
  for (const auto& surface : surfaces_) {
    surface->drop_bitmap();
    if (surface->window != nullptr) {
      // Cleared before the Surface is freed: a message that still comes, such as WM_DESTROY from
      // DestroyWindow, then goes to DefWindowProcW and not to a dead object or events_.
      SetWindowLongPtrW(surface->window, GWLP_USERDATA, 0);
      // A window of its own goes with this thread, which ends next: Windows destroys a thread's
      // windows with it, at once. DestroyWindow would hide it first, and Wine hides a full-
      // screen or active window only once the window manager has answered, 2 s without one.
      if (options_.plan == WindowPlan::child) DestroyWindow(surface->window);
      surface->window = nullptr;
    }
  }
  surfaces_.clear();
  if (cursor_hidden_) {
    ShowCursor(TRUE);
    cursor_hidden_ = false;
  }
}

}  // namespace zav::win
