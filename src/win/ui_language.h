// The language of zav.scr's windows and messages: Japanese where Windows' user interface is
// Japanese, English everywhere else.
#pragma once

#include <windows.h>

#include <span>

#include "host/catalogue.h"
#include "host/translation.h"

namespace zav::win {

// Whether the user's interface language is Japanese, whatever its region.
bool japanese_ui();

// The language of the resources to show: one that zav.scr has (Japanese or US English).
LANGID resource_language();

// po/ja.po's translated entries, built into zav.scr (src/web/po_table.py makes them).
std::span<const host::CatalogueEntry> japanese_catalogue();

// The host's messages in the user interface's language (English: empty).
host::Translation ui_translation();

}  // namespace zav::win
