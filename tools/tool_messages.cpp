/*
 * Hands each English message and its values to zav's gettext lookup.
 */
#include "tool_messages.h"

#include "linux/gettext_translation.h"

namespace bfnt {

std::string tr(const char* english, std::initializer_list<std::string_view> values) {
  return zav::host::gettext_say(english, values);
}

}  // namespace bfnt
