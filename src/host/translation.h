// The host's messages and --help in the user's language. The core writes every such text in
// English, as a format in which %s stands for each value in turn (a language that orders them
// otherwise writes %1$s, %2$s ...) and %% for a percent sign; a platform hands in how a format
// is found in the user's language (the Linux host: gettext). The program's own output, the
// numbers of --stats and the names of options and files are never translated.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace zav::host {

// The English format in the user's language: a text that lives as long as the process, or the
// same pointer where there is none.
using Translation = std::function<const char*(const char* english)>;

// Marks a format for the catalogue where it is not translated at once (a table's row): the
// text itself.
constexpr const char* translatable(const char* english) { return english; }

// The format in the user's language (empty translate: English), with the values in their
// places.
std::string say(const Translation& translate, const char* english,
                std::initializer_list<std::string_view> values = {});
std::string say(const Translation& translate, const char* english,
                std::span<const std::string> values);

// The values put in a format's places; a place without a value stays as it is written.
std::string fill(std::string_view format, std::span<const std::string_view> values);

}  // namespace zav::host
