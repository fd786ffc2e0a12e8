// What the test programs that stand in for other Windows programs share: a plain window of
// their own, and a message loop that runs for a while or until a process ends.
#pragma once

#include <windows.h>

namespace zav::test {

inline LRESULT CALLBACK stand_in_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

// The class "stand_in": white windows that do nothing of their own.
inline void register_stand_in() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = stand_in_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"stand_in";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
}

// A visible window with a frame whose inner size is width x height.
inline HWND stand_in_window(const wchar_t* title, int width, int height) {
  register_stand_in();
  RECT area{0, 0, width, height};
  AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowW(L"stand_in", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                       area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                       GetModuleHandleW(nullptr), nullptr);
}

// Handles this thread's messages for the given time, or until the process ends (true).
inline bool pump_for(DWORD milliseconds, HANDLE process) {
  const DWORD end = GetTickCount() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    const DWORD now = GetTickCount();
    if (static_cast<LONG>(end - now) <= 0) return false;
    if (MsgWaitForMultipleObjects(1, &process, FALSE, end - now, QS_ALLINPUT) == WAIT_OBJECT_0) {
      return true;
    }
  }
}

}  // namespace zav::test
