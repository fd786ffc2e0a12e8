// A stand-in for another program on the desktop, for the end-to-end script:
//   other_program message          a message box of its own in front (ends when answered)
//   other_program cover X Y        a window of 200 x 200 at X, Y in front of all, that takes
//                                  the mouse but not the keyboard (runs until it is ended)
//   other_program front ZAV.SCR VERB
//                                  a window of its own in front, then zav.scr VERB ("/c", or
//                                  "/c:OWN" for "/c:" with this window's handle); once the
//                                  settings dialog is up it says whether this window is still
//                                  enabled and who owns the dialog, then cancels it.
//   other_program labels           waits for a settings dialog (a dialog whose title begins
//                                  with "zav"), writes its title and its controls' texts in
//                                  UTF-8, one a line, then cancels it.
// Exit status: 0 when all went as asked, 1 when not.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "stand_in.h"

namespace {

int front(const char* scr, std::string verb) {
  const HWND own = zav::test::stand_in_window(L"front window", 320, 200);
  if (own == nullptr) return 1;
  SetForegroundWindow(own);
  if (verb == "/c:OWN") verb = "/c:" + std::to_string(reinterpret_cast<uintptr_t>(own));
  std::string command = std::string("\"") + scr + "\" " + verb;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "front: cannot start %s\n", scr);
    return 1;
  }
  HWND dialog = nullptr;
  for (int i = 0; i < 200 && dialog == nullptr; ++i) {
    if (zav::test::pump_for(100, process.hProcess)) break;
    dialog = FindWindowW(nullptr, L"zav settings");
  }
  if (dialog == nullptr) {
    std::printf("front: no settings dialog\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  const HWND owner = GetWindow(dialog, GW_OWNER);
  std::printf("front: this window %s, the dialog owned by %s\n",
              IsWindowEnabled(own) ? "enabled" : "disabled",
              owner == nullptr ? "none"
              : owner == own   ? "this window"
                               : "another window");
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  const bool ended = zav::test::pump_for(10000, process.hProcess);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("front: zav %s, status %lu\n", ended ? "ended" : "did not end", status);
  if (!ended) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  DestroyWindow(own);
  return ended && status == 0 ? 0 : 1;
}

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

BOOL CALLBACK print_label(HWND control, LPARAM) {
  wchar_t text[256] = L"";
  GetWindowTextW(control, text, 256);
  if (text[0] != L'\0') std::printf("%s\n", utf8(text).c_str());
  return TRUE;
}

HWND settings_dialog() {
  for (HWND found = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); found != nullptr;
       found = FindWindowExW(nullptr, found, L"#32770", nullptr)) {
    wchar_t title[64] = L"";
    GetWindowTextW(found, title, 64);
    if (std::wcsncmp(title, L"zav", 3) == 0) return found;
  }
  return nullptr;
}

int labels() {
  HWND dialog = nullptr;
  for (int i = 0; i < 200 && (dialog = settings_dialog()) == nullptr; ++i) Sleep(100);
  if (dialog == nullptr) return 1;
  wchar_t title[256] = L"";
  GetWindowTextW(dialog, title, 256);
  std::printf("%s\n", utf8(title).c_str());
  EnumChildWindows(dialog, print_label, 0);
  std::fflush(stdout);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

int cover(int x, int y) {
  const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                      L"stand_in", L"cover", WS_POPUP, x, y, 200, 200, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "message") == 0) {
    MessageBoxW(nullptr, L"Another program has something to say.", L"other program",
                MB_OK | MB_SETFOREGROUND | MB_TOPMOST);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "labels") == 0) return labels();
  if (argc == 4 && std::strcmp(argv[1], "front") == 0) return front(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "cover") == 0) {
    zav::test::register_stand_in();
    return cover(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  std::fputs("usage: other_program message | labels | front ZAV.SCR VERB | cover X Y\n", stderr);
  return 2;
}
