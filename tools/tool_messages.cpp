#include "tool_messages.h"

#include <libintl.h>

#include <span>

#include "host/translation.h"

namespace bfnt {

std::string tr(const char* english, std::initializer_list<std::string_view> values) {
  return zav::host::fill(dgettext("zav", english), std::span(values.begin(), values.size()));
}

}  // namespace bfnt
