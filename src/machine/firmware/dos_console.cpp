/*
 * Turns a stream of bytes into cells of text video memory. put takes one byte at a time: it either
 * adds it to the escape sequence being collected, or moves the cursor, writes a cell and scrolls
 * as needed. Cursor, scroll bottom and the function-key flag live in machine memory, where a
 * program can change them, so they are read afresh and clamped before text is placed. Only the
 * state of an unfinished sequence is kept in the object between calls.
 */
#include "machine/firmware/dos_console.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace zav::machine {
namespace {

constexpr uint8_t esc = 0x1B;
constexpr std::size_t max_sequence = 16;  // longer sequences are dropped unfinished
constexpr int tab_width = 8;

// The function-key line: ten labels of six columns in reverse, in two groups of five.
constexpr int label_width = 6;
constexpr int first_label_column = 5;
constexpr int group_gap = 3;
constexpr std::array<std::string_view, 10> labels{
    " f.1  ", " f.2  ", " f.3  ", " f.4  ", " f.5  ",
    " f.6  ", " f.7  ", " f.8  ", " f.9  ", " f.10 "};

uint16_t cell_offset(int line, int column) {
  return static_cast<uint16_t>((line * DosConsole::columns + column) * 2);
}

}  // namespace

DosConsole::DosConsole(Memory& memory) : memory_(memory) {
  memory_.write8(0, console_byte::cursor_shown, 1);
  show_function_keys(true);
  clear_screen();
}

// The limits nest: the scroll bottom is held to the last usable line, then the cursor to that
// bottom. With the labels shown, a bottom of 24 and a line of 30 both come back as 23.
DosConsole::Cursor DosConsole::cursor() {
  const bool keys_shown = memory_.read8(0, console_byte::function_keys) != 0;
  const int last = keys_shown ? function_key_line - 1 : lines - 1;
  const int bottom = std::min<int>(memory_.read8(0, console_byte::scroll_bottom), last);
  return {std::min<int>(memory_.read8(0, console_byte::cursor_line), bottom),
          std::min<int>(memory_.read8(0, console_byte::cursor_column), columns - 1), bottom};
}

void DosConsole::store_cursor(int line, int column) {
  memory_.write8(0, console_byte::cursor_line, static_cast<uint8_t>(line));
  memory_.write8(0, console_byte::cursor_column, static_cast<uint8_t>(column));
}

void DosConsole::set_cursor(int line, int column) {
  const Cursor at = cursor();
  store_cursor(std::clamp(line, 0, at.bottom), std::clamp(column, 0, columns - 1));
}

void DosConsole::write_cell(int line, int column, uint8_t ch, uint8_t attribute) {
  const uint16_t offset = cell_offset(line, column);
  memory_.write16(text_segment, offset, ch);
  memory_.write8(attribute_segment, offset, attribute);
}

void DosConsole::fill_line(int line, const std::string& text, const std::string& attributes) {
  std::array<uint8_t, columns * 2> codes{};
  std::array<uint8_t, columns * 2> attrs{};
  for (int c = 0; c < columns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    codes[i * 2] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    attrs[i * 2] = i < attributes.size() ? static_cast<uint8_t>(attributes[i]) : normal_attribute;
  }
  memory_.write_block(text_segment, cell_offset(line, 0), codes);
  memory_.write_block(attribute_segment, cell_offset(line, 0), attrs);
}

void DosConsole::clear_line(int line) { fill_line(line, {}, {}); }

void DosConsole::clear_screen() {
  const bool keys_shown = memory_.read8(0, console_byte::function_keys) != 0;
  const int last = keys_shown ? function_key_line - 1 : lines - 1;
  for (int line = 0; line <= last; ++line) clear_line(line);
  store_cursor(0, 0);
}

void DosConsole::show_function_keys(bool shown) {
  const bool was_shown = memory_.read8(0, console_byte::function_keys) != 0;
  if (shown) {
    // The line the cursor stands on must not be covered: the text moves up first.
    if (memory_.read8(0, console_byte::cursor_line) >= function_key_line && !was_shown) {
      scroll_up(function_key_line);
      memory_.write8(0, console_byte::cursor_line, function_key_line - 1);
    }
    std::string text(columns, ' ');
    std::string attributes(columns, static_cast<char>(normal_attribute));
    for (std::size_t k = 0; k < labels.size(); ++k) {
      // Labels start seven columns apart, with three more between the groups: k = 4 starts at 33,
      // k = 5 at 43, and k = 9 at 71, so the last one ends at 76.
      const auto column = static_cast<std::size_t>(
          first_label_column + static_cast<int>(k) * (label_width + 1) + (k >= 5 ? group_gap : 0));
      text.replace(column, label_width, labels[k]);
      attributes.replace(column, label_width, label_width, static_cast<char>(reverse_attribute));
    }
    fill_line(function_key_line, text, attributes);
  } else if (was_shown) {
    clear_line(function_key_line);
  }
  memory_.write8(0, console_byte::function_keys, shown ? 1 : 0);
  memory_.write8(0, console_byte::scroll_bottom, shown ? function_key_line - 1 : lines - 1);
}

void DosConsole::scroll_up(int bottom) {
  if (bottom > 0) {
    std::array<uint8_t, lines * columns * 2> moved{};
    const std::span<uint8_t> part(moved.data(), static_cast<std::size_t>(bottom) * columns * 2);
    for (const uint16_t segment : {text_segment, attribute_segment}) {
      memory_.read_block(segment, cell_offset(1, 0), part);
      memory_.write_block(segment, cell_offset(0, 0), part);
    }
  }
  clear_line(bottom);
}

void DosConsole::line_feed(Cursor& at) {
  if (at.line < at.bottom) {
    ++at.line;
  } else {
    scroll_up(at.bottom);
  }
}

void DosConsole::put(uint8_t ch) {
  if (in_escape_) {
    escape(ch);
    return;
  }
  if (ch == esc) {
    in_escape_ = true;
    sequence_.clear();
    return;
  }
  Cursor at = cursor();
  switch (ch) {
    case '\r': at.column = 0; break;
    case '\n': line_feed(at); break;
    case '\b':
      if (at.column > 0) --at.column;
      break;
    case '\t':
      // Goes to the next multiple of eight, even from a stop: column 10 gives 16, 16 gives 24, and
      // 75 gives 80, which wraps to the next line.
      at.column = (at.column / tab_width + 1) * tab_width;
      if (at.column >= columns) {
        at.column = 0;
        line_feed(at);
      }
      break;
    default:
      if (ch < 0x20) return;  // other control characters show nothing
      write_cell(at.line, at.column, ch, normal_attribute);
      // The wrap happens as soon as column 79 is written, so a character in the bottom right cell
      // scrolls the text at once.
      if (++at.column == columns) {
        at.column = 0;
        line_feed(at);
      }
      break;
  }
  store_cursor(at.line, at.column);
}

void DosConsole::escape(uint8_t ch) {
  sequence_.push_back(static_cast<char>(ch));
  const char kind = sequence_.front();
  bool done = true;
  if (kind == '[') {
    // Parameters and intermediates up to a final character from 40h to 7Eh.
    if (sequence_.size() > 1 && ch >= 0x40 && ch <= 0x7E) {
      control_sequence(sequence_.substr(1, sequence_.size() - 2), static_cast<char>(ch));
    } else {
      done = false;
    }
  } else if (kind == '=') {
    if (sequence_.size() == 3) {
      set_cursor(static_cast<uint8_t>(sequence_[1]) - 0x20,
                 static_cast<uint8_t>(sequence_[2]) - 0x20);
    } else {
      done = false;
    }
  } else if (kind == '(' || kind == ')') {
    done = sequence_.size() == 2;  // a character set choice: one more character
  } else if (kind == '*') {
    clear_screen();
  }
  // An unknown first character is done at once and swallowed alone. The limit counts the '[' too,
  // and whatever follows a dropped sequence is handled as ordinary input.
  if (done || sequence_.size() >= max_sequence) {
    in_escape_ = false;
    sequence_.clear();
  }
}

void DosConsole::control_sequence(const std::string& body, char final) {
  if (body == ">1" && (final == 'h' || final == 'l')) {
    show_function_keys(final == 'l');
  } else if (body == ">5" && (final == 'h' || final == 'l')) {
    memory_.write8(0, console_byte::cursor_shown, final == 'l' ? 1 : 0);
  } else if (body == "2" && final == 'J') {
    clear_screen();
  } else if (final == 'H' || final == 'f') {
    // "line;column", 1-based, either may be left out.
    int values[2] = {1, 1};
    std::size_t index = 0;
    bool digits = false;
    int value = 0;
    for (const char c : body) {
      if (c >= '0' && c <= '9') {
        // The cap keeps a long run of digits from overflowing int; set_cursor would clamp a value
        // that high anyway.
        value = std::min(value * 10 + (c - '0'), 999);
        digits = true;
      } else if (c == ';' && index < 1) {
        if (digits) values[index] = value;
        ++index;
        value = 0;
        digits = false;
      } else {
        return;  // not a cursor position after all
      }
    }
    if (digits) values[index] = value;
    set_cursor(std::max(values[0], 1) - 1, std::max(values[1], 1) - 1);
  }
}

}  // namespace zav::machine
