// A catalogue of the host's messages built into the program, for hosts without gettext (the
// page, zav.scr): po/ja.po's translated entries as a table (made by src/web/po_table.py).
#pragma once

#include <span>

#include "host/translation.h"

namespace zav::host {

struct CatalogueEntry {
  const char* english;
  const char* text;
};

// A format's text from the table (sorted by the English bytes), or the English one where it
// has none.
Translation catalogue_translation(std::span<const CatalogueEntry> table);

}  // namespace zav::host
