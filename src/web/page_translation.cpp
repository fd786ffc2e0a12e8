/*
 * Wraps the built-in Japanese table as a translation; any other language gets an empty one.
 */
#include "web/page_translation.h"

namespace zav::web {

host::Translation page_translation(PageLanguage language) {
  if (language != PageLanguage::japanese) return {};
  return host::catalogue_translation(japanese_catalogue());
}

}  // namespace zav::web
