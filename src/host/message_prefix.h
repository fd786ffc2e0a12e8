// Every line that zav writes to standard error of its own begins with "zav: ", once: a reason
// handed up from below (a window's, a library's) may come with the prefix already or without.
#pragma once

#include <string>
#include <string_view>

namespace zav::host {

inline constexpr std::string_view message_prefix = "zav: ";

// The text without the prefix, however often it came with it.
inline std::string_view unprefixed(std::string_view text) {
  while (text.starts_with(message_prefix)) text.remove_prefix(message_prefix.size());
  return text;
}

// A line for standard error: the prefix, then the text.
inline std::string message(std::string_view text) {
  return std::string(message_prefix) + std::string(unprefixed(text));
}

}  // namespace zav::host
