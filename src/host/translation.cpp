/*
 * Puts values into message formats, after looking the format up in the user's language where a
 * translation is given. Both forms of the lookup end in the same single pass over the format,
 * which copies values without scanning them again, so a percent sign inside a value stays as it
 * is.
 */
#include "host/translation.h"

#include <vector>

namespace zav::host {

std::string fill(std::string_view format, std::span<const std::string_view> values) {
  std::string out;
  std::size_t next = 0;  // the value that a plain %s takes
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (format[i + 1] == 's') {
      if (next < values.size()) {
        out += values[next++];
        ++i;
        continue;
      }
    } else if (format[i + 1] >= '1' && format[i + 1] <= '9' && i + 3 < format.size() &&
               format[i + 2] == '$' && format[i + 3] == 's') {
      // %2$s takes values[1]. Numbered places leave `next` alone, so a later plain %s still starts
      // from the first value not yet taken by a plain one.
      const std::size_t index = static_cast<std::size_t>(format[i + 1] - '1');
      if (index < values.size()) {
        out += values[index];
        i += 3;
        continue;
      }
    }
    // Only the percent sign is copied here; the rest of the unfilled place follows as ordinary
    // characters.
    out += '%';
  }
  return out;
}

std::string say(const Translation& translate, const char* english,
                std::initializer_list<std::string_view> values) {
  const char* format = translate ? translate(english) : english;
  return fill(format != nullptr ? format : english, std::span(values.begin(), values.size()));
}

std::string say(const Translation& translate, const char* english,
                std::span<const std::string> values) {
  const std::vector<std::string_view> views(values.begin(), values.end());
  const char* format = translate ? translate(english) : english;
  return fill(format != nullptr ? format : english, views);
}

}  // namespace zav::host
