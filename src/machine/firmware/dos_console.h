// The NEC MS-DOS console on the text screen (interrupt 29h, and the cursor call of interrupt DCh).
//
// Text video memory: the code word of the cell at (line, column) at A000:(line * 80 + column) * 2
// (the character in the low byte), its attribute at A200h, same offset. 25 lines of 80 columns.
// The console keeps its state in the DOS work area and reads it back before each use:
//   0000:0710h cursor line       0000:0711h function-key line shown (1) or hidden (0)
//   0000:0712h scroll bottom     0000:071Bh console cursor shown (1)
//   0000:071Ch cursor column
// Characters go to the cursor with attribute E1h (white, visible) and move it on; CR, LF, BS and
// TAB move it; text scrolls up within lines 0 to the scroll bottom. Line 24 holds the
// function-key line while it is shown.
//
// Escape sequences: ESC "[2J" and ESC "*" clear the text lines and home the cursor; ESC "[l;cH"
// (or "f") and ESC "=" line col (each + 20h) move the cursor; ESC "[>1h"/"[>1l" hide/show the
// function-key line; ESC "[>5h"/"[>5l" hide/show the cursor. Anything else is swallowed.
// Not modelled: other escape sequences (colours, insert and delete line, key redefinition; they
// are swallowed), kanji, the 20- and 30-line modes, and the console's other DCh functions.
#pragma once

#include <cstdint>
#include <string>

#include "machine/memory.h"

namespace zav::machine {

namespace console_byte {
inline constexpr uint16_t cursor_line = 0x0710;
inline constexpr uint16_t function_keys = 0x0711;
inline constexpr uint16_t scroll_bottom = 0x0712;
inline constexpr uint16_t cursor_shown = 0x071B;
inline constexpr uint16_t cursor_column = 0x071C;
}  // namespace console_byte

class DosConsole {
 public:
  static constexpr int lines = 25;
  static constexpr int columns = 80;
  static constexpr int function_key_line = 24;
  static constexpr uint16_t text_segment = 0xA000;
  static constexpr uint16_t attribute_segment = 0xA200;
  static constexpr uint8_t normal_attribute = 0xE1;
  static constexpr uint8_t reverse_attribute = 0xE5;

  // Sets up a cleared screen with the function-key line shown and the cursor at 0, 0.
  explicit DosConsole(Memory& memory);
  void put(uint8_t ch);                             // interrupt 29h
  void set_cursor(int line, int column);            // clamped to the scroll area
  void clear_screen();
  void show_function_keys(bool shown);

 private:
  struct Cursor {
    int line;
    int column;
    int bottom;
  };
  Cursor cursor();  // from the work area, clamped
  void store_cursor(int line, int column);
  void put_visible(uint8_t ch);
  void line_feed(Cursor& at);
  void scroll_up(int bottom);
  void clear_line(int line);
  void fill_line(int line, const std::string& text, const std::string& attributes);
  void write_cell(int line, int column, uint8_t ch, uint8_t attribute);
  void escape(uint8_t ch);
  void control_sequence(const std::string& body, char final);

  Memory& memory_;
  bool in_escape_ = false;
  std::string sequence_;  // what followed ESC so far
};

}  // namespace zav::machine
