#include "host/program_output.h"

#include <cstdio>
#include <utility>

namespace zav::host {

ProgramOutput::ProgramOutput(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

void ProgramOutput::write(std::string_view text) {
  load_watch_.output(text);
  send(line_ends_.convert(text));
}

std::optional<std::string> ProgramOutput::finish(const std::filesystem::path& drive_a) {
  send(line_ends_.finish());
  return load_watch_.hint(drive_a);
}

void ProgramOutput::send(std::string_view text) {
  if (text.empty()) return;
  if (sink_) {
    sink_(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace zav::host
