/*
 * Collects the executable's raw-data resources by letting Windows call a lambda for each one and
 * copying the named ones into a vector, whose address travels through the callback's LONG_PTR
 * parameter.
 */
#include "win/pattern_resources.h"

#include <windows.h>

namespace zav::win {

std::vector<machine::MemoryFile> pattern_resources() {
  std::vector<machine::MemoryFile> files;
  const HMODULE module = GetModuleHandleW(nullptr);
  EnumResourceNamesA(
      module, MAKEINTRESOURCEA(10) /* RT_RCDATA */,
      [](HMODULE from, LPCSTR, LPSTR name, LONG_PTR list) -> BOOL {
        // A numbered resource carries an integer in place of a name pointer, so it could not be
        // read as a file name. TRUE moves on to the next one.
        if (IS_INTRESOURCE(name)) return TRUE;
        const HRSRC found = FindResourceA(from, name, MAKEINTRESOURCEA(10));
        const HGLOBAL loaded = found != nullptr ? LoadResource(from, found) : nullptr;
        const auto* bytes = static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
        if (bytes == nullptr) return TRUE;
        const DWORD size = SizeofResource(from, found);
        reinterpret_cast<std::vector<machine::MemoryFile>*>(list)->push_back(
            {name, std::vector<uint8_t>(bytes, bytes + size)});
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&files));
  return files;
}

}  // namespace zav::win
