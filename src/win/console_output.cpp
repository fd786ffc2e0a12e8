#include "win/console_output.h"

#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstring>

namespace zav::win {

namespace {

// The console behind a stream, if it is one (not a file or a pipe).
HANDLE console_of(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// The text (UTF-8) as UTF-16 on the console, which shows it whatever its code page.
bool write_console(HANDLE console, std::string_view text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  if (size <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
         written == wide.size();
}

}  // namespace

void ConsoleOutput::write(std::string_view text) {
  if (text.empty() || !failure_.empty()) return;
  if (const HANDLE console = console_of(stream_)) {
    std::fflush(stream_);
    if (!write_console(console, text)) failure_ = "the console took no more";
    return;
  }
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream_) == text.size();
  if (std::fflush(stream_) == 0 && written) return;
  failure_ = errno != 0 ? std::strerror(errno) : "the stream took no more";
}

}  // namespace zav::win
