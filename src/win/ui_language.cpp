/*
 * Asks Windows for the interface language on each call, and lets that one test choose both the
 * resource language and the message translation.
 */
#include "win/ui_language.h"

namespace zav::win {

bool japanese_ui() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

LANGID resource_language() {
  return japanese_ui() ? MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)
                       : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

host::Translation ui_translation() {
  if (!japanese_ui()) return {};
  return host::catalogue_translation(japanese_catalogue());
}

}  // namespace zav::win
