/*
 * Turns a table sorted by English text into a lookup by binary search.
 */
#include "host/catalogue.h"

#include <algorithm>
#include <cstring>

namespace zav::host {

Translation catalogue_translation(std::span<const CatalogueEntry> table) {
  // The closure keeps only a view, so the table's storage must outlive it.
  return [table](const char* english) {
    const auto before = [](const CatalogueEntry& e, const char* key) {
      return std::strcmp(e.english, key) < 0;
    };
    const auto at = std::lower_bound(table.begin(), table.end(), english, before);
    return at != table.end() && std::strcmp(at->english, english) == 0 ? at->text : english;
  };
}

}  // namespace zav::host
