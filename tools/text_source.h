// The text source of a pattern file: what people read and edit.
//
//   # a comment runs to the end of its line
//   size 16 16             pattern width (a multiple of 8) and height, in pixels
//   transparent 0          the colour that drawing leaves out (0 to F)
//   palette                optional: sixteen lines "<colour> RRGGBB", colours 0 to F in order
//     0 000000
//     ...
//   pattern 13 far peak    the first pattern's number, then a name; numbers count up by one
//     ................     height rows of width colour digits 0-9, A-F; "." = the transparent
//     ...                  colour
//
// Numbers in the header lines are decimal; colours are single hex digits.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bfnt_format.h"

namespace bfnt {

// Throws Error "name:line: fault" at the first fault.
PatternFile parse_text_source(std::string_view text, const std::string& name);
// The same file as text. Each pattern's line carries the name that name_of gives its number
// (nothing when name_of is empty); the parser reads names as comments.
std::string format_text_source(const PatternFile& file,
                               const std::function<std::string(int)>& name_of = {});

}  // namespace bfnt
