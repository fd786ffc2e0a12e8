#include "host/load_failure_hint.h"

#include <algorithm>
#include <system_error>

namespace zav::host {

namespace {

constexpr std::string_view load_failure_report = "error : can't load data";

std::string dos_error_text(uint16_t error) {
  switch (error) {
    case 0x02: return "no such file";
    case 0x03: return "no such path";
    case 0x04: return "too many open files";
    case 0x05: return "access denied";
    case 0x0C: return "not a read access";
    default: return "DOS error " + std::to_string(error);
  }
}

// The file's own name: what follows the last "\", "/" or ":".
std::string file_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

LoadWatch::File* LoadWatch::open_file(uint16_t handle) {
  for (const auto& [h, index] : handles_) {
    if (h == handle) return &files_[index];
  }
  return nullptr;
}

void LoadWatch::file_call(const machine::DosFileEvent& event) {
  using Kind = machine::DosFileEvent::Kind;
  if (event.kind == Kind::open) {
    File file;
    file.path = std::string(event.path);
    file.opened = event.ok;
    file.open_error = event.ok ? 0 : event.error;
    file.size = event.size;
    files_.push_back(file);
    if (event.ok) {
      std::erase_if(handles_, [&](const auto& entry) { return entry.first == event.handle; });
      handles_.emplace_back(event.handle, files_.size() - 1);
    }
    return;
  }
  File* file = open_file(event.handle);
  if (file == nullptr) return;
  if (event.kind == Kind::read) {
    if (!event.ok) {
      file->read_failed = true;
    } else {
      file->read += event.transferred;
      if (event.transferred < event.requested) file->ended_early = true;
    }
  } else {
    std::erase_if(handles_, [&](const auto& entry) { return entry.first == event.handle; });
  }
}

void LoadWatch::output(std::string_view text) {
  // The report may come in pieces; only as much of the end is kept as could hold a part of it.
  tail_.append(text);
  if (tail_.find(load_failure_report) != std::string::npos) load_failed_ = true;
  if (tail_.size() > load_failure_report.size()) {
    tail_.erase(0, tail_.size() - load_failure_report.size());
  }
}

std::optional<std::string> LoadWatch::hint(const std::filesystem::path& drive_a) const {
  if (!load_failed_) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path folder = drive_a.empty() ? drive_a : std::filesystem::absolute(drive_a, ec);
  std::string line = "zav: drive A: is " + (folder.empty() ? std::string("no folder") : folder.string());
  const auto first = [&](auto&& test) {
    return std::find_if(files_.begin(), files_.end(), test);
  };
  // The first file that went wrong, in the order the program took them.
  auto bad = first([](const File& f) { return !f.opened || f.read_failed || f.ended_early; });
  if (bad == files_.end()) bad = first([](const File& f) { return f.read < f.size; });
  if (bad == files_.end()) {
    if (files_.empty()) return line + "; the program opened no pattern file there";
    return line + "; the pattern files there were read, but do not make a complete set";
  }
  const std::string name = file_name(bad->path);
  if (!bad->opened) return line + "; " + name + " could not be opened (" + dos_error_text(bad->open_error) + ")";
  if (bad->read_failed) return line + "; " + name + " could not be read";
  if (bad->ended_early) {
    return line + "; " + name + " could not be read: it ends after " + std::to_string(bad->size) +
           " bytes, before what the program needed";
  }
  return line + "; " + name + " could not be read as a pattern file (the program stopped after " +
         std::to_string(bad->read) + " of its " + std::to_string(bad->size) + " bytes)";
}

}  // namespace zav::host
