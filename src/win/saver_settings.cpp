/*
 * Moves the saver's settings between a SaverSettings value, the current user's registry key and a
 * command line. Loading starts from the struct's defaults and replaces only what reads back with
 * the expected type. Saving uses the same value names as loading, so a name changed on one side
 * must change on the other.
 */
#include "win/saver_settings.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace zav::win {
namespace {

constexpr const wchar_t* key_path = L"Software\\zav";

bool read_flag(HKEY key, const wchar_t* name, bool fallback) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // The 4-byte buffer makes a longer value fail as too large; the type test then turns away a
  // short string or binary value that happens to fit.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return fallback;
  }
  return value != 0;
}

bool write_flag(HKEY key, const wchar_t* name, bool flag) {
  const DWORD value = flag ? 1 : 0;
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) == ERROR_SUCCESS;
}

}  // namespace

std::vector<std::string> settings_arguments(const SaverSettings& settings) {
  std::vector<std::string> args;
  // Defaults are left out: nearest with speed_up set gives --scaling nearest /S, and untouched
  // settings give an empty list.
  if (settings.scaling != SaverSettings{}.scaling) {
    args.insert(args.end(), {"--scaling", settings.scaling});
  }
  if (settings.crt_aspect) args.insert(args.end(), {"--aspect", "4:3"});
  if (settings.show_fps) args.push_back("--fps");
  if (settings.benchmark) args.push_back("/B");
  if (settings.speed_up) args.push_back("/S");
  return args;
}

SaverSettings load_settings() {
  SaverSettings settings;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return settings;
  }
  settings.benchmark = read_flag(key, L"BenchMark", settings.benchmark);
  settings.speed_up = read_flag(key, L"SpeedUp", settings.speed_up);
  settings.crt_aspect = read_flag(key, L"Aspect43", settings.crt_aspect);
  settings.show_fps = read_flag(key, L"ShowFrameRate", settings.show_fps);
  char scaling[16] = {};
  // One byte is held back so that the text ends in a zero even if the stored string lacks one. A
  // value over 15 bytes fails the query and the default stays.
  DWORD size = sizeof scaling - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, "Scaling", nullptr, &type, reinterpret_cast<BYTE*>(scaling), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    const std::string value(scaling);
    if (std::find(std::begin(scaling_choices), std::end(scaling_choices), value) !=
        std::end(scaling_choices)) {
      settings.scaling = value;
    }
  }
  RegCloseKey(key);
  return settings;
}

bool save_settings(const SaverSettings& settings) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The first refused write skips the rest, but control still reaches RegCloseKey.
  bool ok = write_flag(key, L"BenchMark", settings.benchmark) &&
            write_flag(key, L"SpeedUp", settings.speed_up) &&
            write_flag(key, L"Aspect43", settings.crt_aspect) &&
            write_flag(key, L"ShowFrameRate", settings.show_fps);
  // The size includes the terminating zero, which belongs to REG_SZ data.
  ok = ok && RegSetValueExA(key, "Scaling", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(settings.scaling.c_str()),
                            static_cast<DWORD>(settings.scaling.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace zav::win
