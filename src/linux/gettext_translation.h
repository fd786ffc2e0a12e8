// The messages of zav and bfnt in the user's language, by gettext, as every Linux program
// chooses it: LANGUAGE, LC_ALL, LC_MESSAGES, LANG; English when none of them names a language
// that the catalogue has. The catalogues are those of the build folder when the program runs
// from there (a folder "locale" beside it), else the installed ones.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/translation.h"

namespace zav::host {

// Takes the locale from the environment (numbers stay in the C locale's form: --stats and
// --seconds keep their decimal point) and binds the catalogue of the text domain "zav".
Translation gettext_translation(const std::filesystem::path& executable_dir,
                                const std::filesystem::path& installed_locale_dir);

// The catalogue's text of an English format, as gettext_translation() bound it (English before).
Translation gettext_messages();
// A message of the Linux host (or bfnt) in the user's language, the values in its places.
std::string gettext_say(const char* english, std::initializer_list<std::string_view> values = {});

}  // namespace zav::host
