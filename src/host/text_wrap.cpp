/*
 * Breaks UTF-8 text into indented lines for a terminal, counting columns rather than bytes. The
 * text is decoded a character at a time and gathered into pieces that are never split, and each
 * line then takes pieces for as long as they fit. Measuring and wrapping share one decoder and one
 * width test, so their counts agree.
 */
#include "host/text_wrap.h"

#include <cstdint>
#include <vector>

namespace zav::host {

namespace {

struct Character {
  char32_t code = 0;
  std::size_t size = 1;  // bytes
};

// The text must not be empty. A sequence cut short by the end of the text yields its lead byte
// alone, so the caller still advances. For E3 81 82 the mask 0x7F >> 3 keeps 3 of the lead, and
// six bits from each later byte make 0x3042.
Character decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (size > text.size()) return {lead, 1};
  char32_t code = size == 1 ? lead : lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return {code, size};
}

bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

bool begins_no_line(char32_t c) {
  return std::u32string_view(U"、。，．・：；？！）」』】〉》ー…ぁぃぅぇぉっゃゅょァィゥェォッャュョ")
             .find(c) != std::u32string_view::npos;
}

bool ends_no_line(char32_t c) {
  return std::u32string_view(U"（「『【〈《").find(c) != std::u32string_view::npos;
}

// What a line may break before: a word with the space before it, or a run of wide characters
// that holds together.
struct Piece {
  std::string text;
  std::size_t columns = 0;
  bool space_before = false;
};

std::vector<Piece> pieces(std::string_view text) {
  std::vector<Piece> out;
  bool space = false;
  bool joined = true;  // the next character belongs to the last piece
  bool last_wide = false;
  while (!text.empty()) {
    const Character c = decode(text);
    const std::string_view bytes = text.substr(0, c.size);
    text.remove_prefix(c.size);
    // A run of spaces counts as one, and those at either end of the text vanish.
    if (c.code == ' ') {
      space = true;
      continue;
    }
    const bool is_wide = wide(c.code);
    // A new piece after a space, and where a wide character meets another character, unless a
    // mark keeps the two together.
    const bool breaks = out.empty() || space ||
                        ((is_wide || last_wide) && !joined && !begins_no_line(c.code));
    // 「あ」い gives two pieces: 「あ」 of 6 columns and い of 2.
    if (breaks) out.push_back({{}, 0, space && !out.empty()});
    out.back().text += bytes;
    out.back().columns += is_wide ? 2 : 1;
    joined = ends_no_line(c.code);
    last_wide = is_wide;
    space = false;
  }
  return out;
}

}  // namespace

std::size_t text_columns(std::string_view text) {
  std::size_t columns = 0;
  while (!text.empty()) {
    const Character c = decode(text);
    text.remove_prefix(c.size);
    columns += wide(c.code) ? 2 : 1;
  }
  return columns;
}

std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out, line;
  std::size_t columns = 0;
  for (const Piece& piece : pieces(text)) {
    const std::size_t gap = piece.space_before ? 1 : 0;
    // A piece wider than the room still goes out whole, past the width. With indent 2 and width
    // 10, "hello big" needs 2 + 5 + 1 + 3 = 11 and breaks.
    if (!line.empty() && indent + columns + gap + piece.columns > width) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
      columns = 0;
    }
    // At the start of a line the gap is dropped.
    if (!line.empty() && gap != 0) {
      line += ' ';
      ++columns;
    }
    line += piece.text;
    columns += piece.columns;
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

}  // namespace zav::host
