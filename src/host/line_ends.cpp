/*
 * Holds each CR back until the next character, perhaps in a later call, decides it.
 */
#include "host/line_ends.h"

namespace zav::host {

std::string LineEndFilter::convert(std::string_view text) {
  std::string out;
  // One more for a held CR: "ab" after it gives three characters.
  out.reserve(text.size() + 1);
  for (char c : text) {
    if (pending_cr_) {
      pending_cr_ = false;
      if (c != '\n') out.push_back('\r');
    }
    if (c == '\r') {
      pending_cr_ = true;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string LineEndFilter::finish() {
  std::string out = pending_cr_ ? "\r" : "";
  pending_cr_ = false;
  return out;
}

}  // namespace zav::host
