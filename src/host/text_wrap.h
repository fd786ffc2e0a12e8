// Plain text, English or Japanese, wrapped for a terminal: English breaks at its spaces,
// Japanese also between any two of its characters (each two columns wide), except before the
// marks that may not begin a line (、。」) and after those that may not end one (「).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zav::host {

// The columns that UTF-8 text takes on a terminal.
std::size_t text_columns(std::string_view text);

// The text in lines of at most `width` columns, each after `indent` spaces, each ending "\n".
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width);

}  // namespace zav::host
