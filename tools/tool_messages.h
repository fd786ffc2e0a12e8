// bfnt's messages in the user's language: gettext's catalogue of the text domain "zav", which
// main() binds as zav's host does (linux/gettext_translation.h); English until then, and in
// the tests. The format's places are those of host/translation.h.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace bfnt {

std::string tr(const char* english, std::initializer_list<std::string_view> values = {});

}  // namespace bfnt
