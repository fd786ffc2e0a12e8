// A stand-in for the screen-saver settings' preview: a window of 152 x 112 (the size Windows
// gives the preview), zav.scr started with "/p HWND" in it, then the window closed after a
// while. It reports whether zav's window appeared as its child at its size, and how zav
// ended.
//   preview_host ZAV.SCR SECONDS    exit 0 when both went as they should
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "stand_in.h"

using zav::test::pump_for;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: preview_host ZAV.SCR SECONDS\n", stderr);
    return 2;
  }
  const HWND window = zav::test::stand_in_window(L"preview", 152, 112);
  if (window == nullptr) return 1;

  std::string command = std::string("\"") + argv[1] + "\" /p " +
                        std::to_string(reinterpret_cast<uintptr_t>(window));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "preview: cannot start %s\n", argv[1]);
    return 1;
  }
  const DWORD run_ms = static_cast<DWORD>(std::atof(argv[2]) * 1000);
  bool ended_early = pump_for(run_ms, process.hProcess);

  const HWND child = FindWindowExW(window, nullptr, L"zav", nullptr);
  RECT client{};
  if (child != nullptr) GetClientRect(child, &client);
  std::printf("preview: zav's window %s, %ld x %ld\n", child != nullptr ? "is a child" : "not found",
              client.right, client.bottom);

  DestroyWindow(window);
  const bool ended = ended_early || pump_for(10000, process.hProcess);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("preview: zav %s after its window closed, status %lu\n",
              ended ? "ended" : "did not end", ended ? status : 0ul);
  if (!ended) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return child != nullptr && client.right == 152 && client.bottom == 112 && !ended_early &&
                 ended && status == 0
             ? 0
             : 1;
}
