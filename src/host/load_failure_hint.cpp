/*
 * Explains a failed load after the fact. During the run file_call() records each open and what its
 * reads returned, tying handles to entries of files_; once the program has ended, hint() searches
 * that record for the first file that went wrong. If none did, it runs the program again through
 * program_loads() with more conventional memory, to tell a shortage of memory from bad data. The
 * trial runs add nothing to the record.
 */
#include "host/load_failure_hint.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/program.h"
#include "machine/firmware/dos_errors.h"
#include "machine/firmware/dos_files.h"
#include "host/message_prefix.h"

namespace zav::host {

namespace {

namespace dos_error = machine::dos_error;

std::string dos_error_text(uint16_t error, const Translation& tr) {
  switch (error) {
    case dos_error::file_not_found: return say(tr, "no such file");
    case dos_error::path_not_found: return say(tr, "no such path");
    case dos_error::too_many_open_files: return say(tr, "too many open files");
    case dos_error::access_denied: return say(tr, "access denied");
    case dos_error::invalid_access_code: return say(tr, "not a read access");
    default: return say(tr, "DOS error %s", {std::to_string(error)});
  }
}

// The file's own name: what follows the last "\", "/" or ":".
std::string file_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Null for a handle with no recorded open. The pointer may go stale when the next open grows
// files_, so it is used within one call only.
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
      // DOS hands a closed handle's number out again, so an entry left under this number is
      // replaced and reads count towards the new file.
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
      // A read of 512 bytes that gets 100 marks the file; so does one that gets 0 at the end.
      if (event.transferred < event.requested) file->ended_early = true;
    }
  } else {
    std::erase_if(handles_, [&](const auto& entry) { return entry.first == event.handle; });
  }
}

bool program_loads(const ProgramEntry& program, std::span<const std::string> arguments,
                   machine::MachineOptions options) {
  // Virtual time, so that a trial does not wait on the wall clock; options is a copy, and the
  // caller's clock keeps its settings.
  options.clock.pacing = machine::Pacing::virtual_time;
  options.clock.sleep_until = {};
  machine::Machine machine(std::move(options));
  struct Unwatched final : ProgramEvents {
  } unwatched;
  ProgramDriver driver(machine, unwatched);
  // Asked for before run(), so that a program that does load stops at its first frame.
  driver.end();
  return driver.run(program, arguments) != load_failure_status;
}

std::optional<std::string> LoadWatch::hint(int status, const machine::MachineOptions& machine,
                                           const ProgramEntry& program,
                                           std::span<const std::string> arguments,
                                           const Translation& tr) const {
  if (status != load_failure_status) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path& drive_a = machine.drive_a;
  const std::filesystem::path folder = drive_a.empty() ? drive_a : std::filesystem::absolute(drive_a, ec);
  const std::string line = message(
      say(tr, "drive A: is %s", {folder.empty() ? say(tr, "no folder") : folder.string()}));
  const auto first = [&](auto&& test) {
    return std::find_if(files_.begin(), files_.end(), test);
  };
  // The first file that went wrong, in the order the program took them.
  auto bad = first([](const File& f) { return !f.opened || f.read_failed || f.ended_early; });
  if (bad != files_.end()) {
    const std::string name = file_name(bad->path);
    if (!bad->opened) {
      // "Access denied" stands for several things on the host: ask the drive which. So may
      // "no such file": a link or a folder under the name, which the drive passes over, is
      // named as bfnt check names it.
      const uint16_t error = bad->open_error;
      std::string why;
      if (!drive_a.empty() && (error == dos_error::file_not_found ||
                               error == dos_error::path_not_found ||
                               error == dos_error::access_denied)) {
        why = machine::describe_open_failure(drive_a, bad->path).words;
        // For the two not-found errors only words that begin with "is " (what stands under the
        // name) replace the DOS text; access denied keeps whatever words came.
        if (error != dos_error::access_denied && !why.starts_with("is ")) why.clear();
      }
      return say(tr, "%s; %s could not be opened (%s)",
                 {line, name, why.empty() ? dos_error_text(error, tr) : why});
    }
    if (bad->read_failed) return say(tr, "%s; %s could not be read", {line, name});
    return say(tr, "%s; %s could not be read: it ends after %s bytes, before what the program needed",
               {line, name, std::to_string(bad->size)});
  }
  if (files_.empty()) return say(tr, "%s; the program opened no pattern file there", {line});

  // Every file could be read: either one is no pattern file, or the program's memory ran out.
  // The same program on a machine with more conventional memory tells which; the least that
  // it loads with is what the set needs.
  bad = first([](const File& f) { return f.read < f.size; });
  const auto loads_with = [&](uint32_t kb) {
    machine::MachineOptions more = machine;
    more.dos_kb = kb;
    return program_loads(program, arguments, more);
  };
  // The largest memory is tried first: if the program fails even there, or already had that much,
  // memory is not taken for the cause and no search is made.
  if (machine.dos_kb < machine::max_dos_kb && loads_with(machine::max_dos_kb)) {
    uint32_t too_little = machine.dos_kb, enough = machine::max_dos_kb;
    // Bisection: too_little stays a size that fails and enough one that loads, until they are
    // neighbours. From 400 and 640 the first trial is 520; if that loads, the next is 460. It
    // takes for granted that a program that loads with some size also loads with more.
    while (enough - too_little > 1) {
      const uint32_t kb = too_little + (enough - too_little) / 2;
      (loads_with(kb) ? enough : too_little) = kb;
    }
    // Here bad is the first file not read to its end, taken as the one being loaded when memory
    // ran out; with none, no file is named.
    if (bad == files_.end()) {
      return say(tr, "%s; the program's memory ran out: this set needs --dos-kb %s or more",
                 {line, std::to_string(enough)});
    }
    return say(tr,
               "%s; the program's memory ran out while it loaded %s: this set needs --dos-kb %s "
               "or more",
               {line, file_name(bad->path), std::to_string(enough)});
  }
  if (bad == files_.end()) {
    return say(tr, "%s; the pattern files there were read, but do not make a complete set", {line});
  }
  return say(tr,
             "%s; %s could not be read as a pattern file (the program stopped after %s of its %s "
             "bytes)",
             {line, file_name(bad->path), std::to_string(bad->read), std::to_string(bad->size)});
}

}  // namespace zav::host
