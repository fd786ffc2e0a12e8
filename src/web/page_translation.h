// The host's messages in the page's language. The Japanese catalogue is po/ja.po, the one the
// Linux host reads through gettext, built into the page as a table (src/web/po_table.py), since
// the page has no gettext and no catalogue files.
#pragma once

#include <span>

#include "host/catalogue.h"
#include "host/translation.h"
#include "web/page_options.h"

namespace zav::web {

using host::CatalogueEntry;

// po/ja.po's translated entries, sorted by their English bytes.
std::span<const CatalogueEntry> japanese_catalogue();

// Japanese: a format's text from the catalogue, or the English one where it has none;
// English: the formats as written.
host::Translation page_translation(PageLanguage language);

}  // namespace zav::web
