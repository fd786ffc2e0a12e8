/*
 * Sets the process locale and binds the message catalogue, after which each message is looked up
 * by dgettext when it is asked for.
 */
#include "linux/gettext_translation.h"

#include <libintl.h>

#include <clocale>
#include <system_error>

namespace zav::host {

namespace {
constexpr const char* text_domain = "zav";
}

Translation gettext_translation(const std::filesystem::path& executable_dir,
                                const std::filesystem::path& installed_locale_dir) {
  std::setlocale(LC_ALL, "");
  // Must follow the LC_ALL call, which sets the numeric category too.
  std::setlocale(LC_NUMERIC, "C");
  std::error_code ec;
  const std::filesystem::path beside = executable_dir / "locale";
  // With an empty executable_dir, beside would be a relative "locale" in the working directory.
  const bool from_build = !executable_dir.empty() && std::filesystem::is_directory(beside, ec);
  bindtextdomain(text_domain, (from_build ? beside : installed_locale_dir).c_str());
  return gettext_messages();
}

Translation gettext_messages() {
  return [](const char* english) { return dgettext(text_domain, english); };
}

std::string gettext_say(const char* english, std::initializer_list<std::string_view> values) {
  return say(gettext_messages(), english, values);
}

}  // namespace zav::host
