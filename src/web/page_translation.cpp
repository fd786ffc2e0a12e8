#include "web/page_translation.h"

#include <algorithm>
#include <cstring>

namespace zav::web {

host::Translation page_translation(PageLanguage language) {
  if (language != PageLanguage::japanese) return {};
  return [](const char* english) {
    const std::span<const CatalogueEntry> table = japanese_catalogue();
    const auto before = [](const CatalogueEntry& e, const char* key) {
      return std::strcmp(e.english, key) < 0;
    };
    const auto at = std::lower_bound(table.begin(), table.end(), english, before);
    return at != table.end() && std::strcmp(at->english, english) == 0 ? at->text : english;
  };
}

}  // namespace zav::web
