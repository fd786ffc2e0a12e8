/*
 * Filters text and sends it to the sink, or to stdout with a flush each time; finish() must follow
 * the last write().
 */
#include "host/program_output.h"

#include <cstdio>
#include <utility>

namespace zav::host {

ProgramOutput::ProgramOutput(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

void ProgramOutput::write(std::string_view text) {
  send(line_ends_.convert(text));
}

void ProgramOutput::finish() { send(line_ends_.finish()); }

void ProgramOutput::send(std::string_view text) {
  // Nothing is sent when the filter yields no text.
  if (text.empty()) return;
  if (sink_) {
    sink_(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace zav::host
