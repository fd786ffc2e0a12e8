// The NEC console of MS-DOS: interrupt 29h with its escape sequences and interrupt DCh's cursor
// call, with the work bytes at 0000:0710h-071Ch kept in step with text video memory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/firmware/dos_console.h"
#include "machine/machine.h"
#include "plain_memory.h"

namespace zav::machine {
namespace {

struct Cell {
  uint16_t code;
  uint8_t attribute;
  bool operator==(const Cell&) const = default;
};

Cell cell(Machine& m, int line, int column) {
  const auto offset = static_cast<uint16_t>((line * 80 + column) * 2);
  return {m.read16(0xA000, offset), m.read8(0xA200, offset)};
}

void put(Machine& m, std::string_view text) {
  for (const char c : text) {
    Registers regs;
    regs.set_al(static_cast<uint8_t>(c));
    m.interrupt(0x29, regs);
  }
}

struct ConsoleBytes {
  int line, column, function_keys, bottom, cursor_shown;
  bool operator==(const ConsoleBytes&) const = default;
};

ConsoleBytes bytes(Machine& m) {
  return {m.read8(0, 0x0710), m.read8(0, 0x071C), m.read8(0, 0x0711), m.read8(0, 0x0712),
          m.read8(0, 0x071B)};
}

bool line_is_blank(Machine& m, int line) {
  for (int c = 0; c < 80; ++c) {
    if (cell(m, line, c) != Cell{0x0020, 0xE1}) return false;
  }
  return true;
}

bool line_has_reverse_cells(Machine& m, int line) {
  for (int c = 0; c < 80; ++c) {
    if ((cell(m, line, c).attribute & 0x04) != 0) return true;
  }
  return false;
}

constexpr Cell blank{0x0020, 0xE1};

TEST(Console, StartsClearedWithTheFunctionKeyLineShownAndTheCursorHome) {
  Machine m;
  EXPECT_EQ(bytes(m), (ConsoleBytes{0, 0, 1, 23, 1}));
  for (int line = 0; line < 24; ++line) EXPECT_TRUE(line_is_blank(m, line)) << line;
  EXPECT_TRUE(line_has_reverse_cells(m, 24));
}

TEST(Console, CharactersGoToTheCursorAndMoveIt) {
  Machine m;
  put(m, "AB\r\nC");
  EXPECT_EQ(cell(m, 0, 0), (Cell{'A', 0xE1}));
  EXPECT_EQ(cell(m, 0, 1), (Cell{'B', 0xE1}));
  EXPECT_EQ(cell(m, 1, 0), (Cell{'C', 0xE1}));
  EXPECT_EQ(bytes(m).line, 1);
  EXPECT_EQ(bytes(m).column, 1);
  put(m, "\b\bD\n");  // BS stops at column 0; LF keeps the column
  EXPECT_EQ(cell(m, 1, 0), (Cell{'D', 0xE1}));
  EXPECT_EQ(bytes(m).line, 2);
  EXPECT_EQ(bytes(m).column, 1);
}

TEST(Console, ALineWrapsAtColumn80AndTheLastLineScrollsAboveTheKeyLine) {
  Machine m;
  put(m, "top\r\n");
  put(m, "\x1B=" "\x37\x20");  // line 23, column 0
  put(m, std::string(80, 'x'));  // fills line 23 and wraps: the screen moves up one line
  EXPECT_EQ(bytes(m).line, 23);
  EXPECT_EQ(bytes(m).column, 0);
  EXPECT_EQ(cell(m, 0, 0), blank);  // "top" scrolled away
  EXPECT_EQ(cell(m, 22, 79), (Cell{'x', 0xE1}));
  EXPECT_TRUE(line_is_blank(m, 23));
  EXPECT_TRUE(line_has_reverse_cells(m, 24));  // the function-key line stays
}

TEST(Console, ClearScreenKeepsTheFunctionKeyLineAndHomesTheCursor) {
  Machine m;
  put(m, "some text\r\nmore");
  put(m, "\x1B[2J");
  EXPECT_EQ(bytes(m), (ConsoleBytes{0, 0, 1, 23, 1}));
  for (int line = 0; line < 24; ++line) EXPECT_TRUE(line_is_blank(m, line)) << line;
  EXPECT_TRUE(line_has_reverse_cells(m, 24));
}

TEST(Console, FunctionKeyLineHideAndShow) {
  Machine m;
  put(m, "\x1B[>1h");
  EXPECT_EQ(bytes(m).function_keys, 0);
  EXPECT_EQ(bytes(m).bottom, 24);
  EXPECT_TRUE(line_is_blank(m, 24));
  put(m, "\x1B=" "\x38\x25" "Z");  // line 24 is text now
  EXPECT_EQ(cell(m, 24, 5), (Cell{'Z', 0xE1}));
  put(m, "\x1B[2J");
  EXPECT_TRUE(line_is_blank(m, 24));  // cleared with the rest

  put(m, "\x1B=" "\x38\x20" "W");  // the cursor on line 24, then the key line comes back
  put(m, "\x1B[>1l");
  EXPECT_EQ(bytes(m).function_keys, 1);
  EXPECT_EQ(bytes(m).bottom, 23);
  EXPECT_EQ(bytes(m).line, 23);  // the text moved up out of the way
  EXPECT_EQ(cell(m, 23, 0), (Cell{'W', 0xE1}));
  EXPECT_TRUE(line_has_reverse_cells(m, 24));
}

TEST(Console, CursorDisplaySequences) {
  Machine m;
  put(m, "\x1B[>5h");
  EXPECT_EQ(bytes(m).cursor_shown, 0);
  put(m, "\x1B[>5l");
  EXPECT_EQ(bytes(m).cursor_shown, 1);
}

TEST(Console, CursorPositionSequencesAreClampedToTheScrollArea) {
  Machine m;
  put(m, "\x1B=" "\x25\x30");  // line 5, column 16
  EXPECT_EQ(bytes(m).line, 5);
  EXPECT_EQ(bytes(m).column, 16);
  put(m, "\x1B[3;7H");
  EXPECT_EQ(bytes(m).line, 2);
  EXPECT_EQ(bytes(m).column, 6);
  put(m, "\x1B[H");
  EXPECT_EQ(bytes(m).line, 0);
  EXPECT_EQ(bytes(m).column, 0);
  put(m, "\x1B=" "\x7F\x7F");
  EXPECT_EQ(bytes(m).line, 23);
  EXPECT_EQ(bytes(m).column, 79);
}

TEST(Console, UnknownSequencesAreSwallowed) {
  Machine m;
  put(m, "\x1B[31m" "\x1B[?25l" "\x1B(J" "\x1B" "D" "A");
  EXPECT_EQ(cell(m, 0, 0), (Cell{'A', 0xE1}));
  EXPECT_EQ(cell(m, 0, 1), blank);
  EXPECT_EQ(bytes(m).column, 1);
}

TEST(Console, InterruptDCSetsTheCursorClampedToTheScrollBottom) {
  Machine m;
  struct Case {
    uint16_t dx;
    int line, column;
  };
  for (const Case& c : {Case{0x0A05, 10, 5}, Case{0x184F, 23, 79}, Case{0xFFFF, 23, 79},
                        Case{0x0000, 0, 0}}) {
    Registers regs;
    regs.set_ah(0x03);
    regs.set_cl(0x10);
    regs.dx = c.dx;
    m.interrupt(0xDC, regs);
    EXPECT_EQ(bytes(m).line, c.line) << c.dx;
    EXPECT_EQ(bytes(m).column, c.column) << c.dx;
  }
  put(m, "\x1B[>1h");
  Registers regs;
  regs.set_ah(0x03);
  regs.set_cl(0x10);
  regs.dx = 0x1800;
  m.interrupt(0xDC, regs);
  EXPECT_EQ(bytes(m).line, 24);
  put(m, "Q");
  EXPECT_EQ(cell(m, 24, 0), (Cell{'Q', 0xE1}));
}

TEST(Console, GarbageInTheWorkBytesStaysOnTheScreen) {
  Machine m;
  m.write8(0, 0x0710, 0xC8);  // line 200
  m.write8(0, 0x071C, 0xF0);  // column 240
  m.write8(0, 0x0712, 0x63);
  put(m, "E");  // at the last cell of the scroll area, which then moves up
  EXPECT_EQ(cell(m, 22, 79), (Cell{'E', 0xE1}));
  EXPECT_EQ(bytes(m).line, 23);
  EXPECT_EQ(m.read16(0xA000, 25 * 160), 0);  // nothing behind the screen
}

// Given a plain memory, the console writes text video memory and its own work bytes, and
// nothing else.
TEST(Console, OnAPlainMemoryWritesOnlyTextMemoryAndItsWorkBytes) {
  test::PlainMemory memory(0xAA);
  DosConsole console(memory);
  for (const char c : std::string_view("Hi\r\n\x1b[>1h")) console.put(static_cast<uint8_t>(c));
  EXPECT_EQ(memory.read16(0xA000, 0), 'H');
  EXPECT_EQ(memory.read8(0xA200, 2), 0xE1);
  EXPECT_EQ(memory.read8(0, 0x0710), 1);  // the cursor line after CR LF
  EXPECT_EQ(memory.read8(0, 0x0711), 0);  // the function-key line hidden
  const auto inside = [](uint32_t a, uint32_t begin, uint32_t size) {
    return a >= begin && a < begin + size;
  };
  for (const uint32_t a : memory.written()) {
    EXPECT_TRUE(inside(a, 0xA0000, 25 * 160) || inside(a, 0xA2000, 25 * 160) ||
                inside(a, 0x0710, 0x0D))
        << std::hex << a;
  }
}

}  // namespace
}  // namespace zav::machine
