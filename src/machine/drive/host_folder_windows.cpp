// Drive A: on a host folder, on Windows: each name is looked for in the listing of the folder
// above it; links, junctions and other reparse points are never followed, and the file opened
// is checked again to be a plain file.
#ifdef _WIN32

#include <windows.h>

#include "machine/firmware/dos_files.h"
#include "machine/drive/drive_files.h"

namespace zav::machine {
namespace {

class HandleFile final : public DriveFile {
 public:
  explicit HandleFile(HANDLE handle) : handle_(handle) {}
  ~HandleFile() override { CloseHandle(handle_); }
  HandleFile(const HandleFile&) = delete;
  HandleFile& operator=(const HandleFile&) = delete;
  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      DWORD n = 0;
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1 << 20));
      if (!ReadFile(handle_, out.data() + done, ask, &n, nullptr)) return std::nullopt;
      if (n == 0) break;
      done += n;
    }
    return done;
  }
  uint64_t size() const override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) && size.QuadPart >= 0
               ? static_cast<uint64_t>(size.QuadPart)
               : 0;
  }

 private:
  HANDLE handle_;
};

enum class EntryKind : uint8_t { none, file, folder };

// The entry of the folder whose name in upper case is `name`, if it is a plain file or a
// folder (no reparse point). When several match (a case-sensitive folder), the first in byte
// order is taken.
EntryKind find_entry(const std::filesystem::path& folder, const std::string& name,
                     std::wstring& host_name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return EntryKind::none;
  EntryKind kind = EntryKind::none;
  do {
    const std::wstring entry_name(found.cFileName);
    if (entry_name.size() != name.size()) continue;
    std::string narrow;
    for (const wchar_t c : entry_name) {
      if (c > 0x7F) break;
      narrow += static_cast<char>(c);
    }
    if (narrow.size() != name.size() || ascii_upper(narrow) != name) continue;
    if (kind != EntryKind::none && entry_name >= host_name) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::folder : EntryKind::file;
    host_name = entry_name;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return kind;
}

}  // namespace

DriveLookup open_host_file(const std::filesystem::path& root, const std::vector<std::string>& names) {
  std::filesystem::path folder = root;
  std::wstring host_name;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (find_entry(folder, names[i], host_name) != EntryKind::folder) {
      return {nullptr, dos_error::path_not_found};
    }
    folder /= host_name;
  }
  switch (find_entry(folder, names.back(), host_name)) {
    case EntryKind::none: return {nullptr, dos_error::file_not_found};
    case EntryKind::folder: return {nullptr, dos_error::access_denied};
    case EntryKind::file: break;
  }
  const HANDLE file = CreateFileW((folder / host_name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {nullptr, GetLastError() == ERROR_ACCESS_DENIED ? dos_error::access_denied
                                                            : dos_error::file_not_found};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(file);
    return {nullptr, dos_error::file_not_found};
  }
  return {std::make_unique<HandleFile>(file), 0};
}

}  // namespace zav::machine

#endif
