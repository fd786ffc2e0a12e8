// MS-DOS interrupt 21h apart from files: output, keyboard, vectors, date and time, memory, and
// the break interrupt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/firmware/dos.h"
#include "machine/firmware/keyboard_bios.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

// Runs interrupt 21h on a copy of the caller's registers and returns the copy as the interrupt
// left it. The caller's own set is untouched, so a test can send the same request again, as the
// keyboard test does with function 06h.
Registers dos(Machine& m, Registers regs) {
  m.interrupt(0x21, regs);
  return regs;
}

// Leaves all but AH, BX and ES at their defaults. The memory tests pass a size in paragraphs as bx
// and a block's segment as es.
Registers ah_call(Machine& m, uint8_t ah, uint16_t bx = 0, uint16_t es = 0) {
  Registers regs;
  regs.set_ah(ah);
  regs.bx = bx;
  regs.es = es;
  return dos(m, regs);
}

// Adds no terminator: the text must hold its own dollar sign for function 09h, or be written by a
// count in CX.
void put_bytes(Machine& m, uint16_t segment, uint16_t offset, std::string_view text) {
  m.write_block(segment, offset,
                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// ---- output

TEST(DosOutput, CharacterStringAndHandleWritesReachTheOutput) {
  Machine m;
  Registers regs;
  regs.set_ah(0x02);
  regs.set_dl('>');
  dos(m, regs);

  // Function 09h stops at the dollar sign and does not print it, so the expected output runs
  // straight from "it" into "to stdout".
  put_bytes(m, 0x2000, 0x0010, "dollar ends it$ not this");
  regs = {};
  regs.set_ah(0x09);
  regs.ds = 0x2000;
  regs.dx = 0x0010;
  dos(m, regs);

  const std::string line = "to stdout\n";
  put_bytes(m, 0x2000, 0x0200, line);
  regs = {};
  regs.set_ah(0x40);
  regs.bx = 1;
  // Function 40h goes by this count and not by an end mark; AX must come back as the same number,
  // here 10.
  regs.cx = static_cast<uint16_t>(line.size());
  regs.ds = 0x2000;
  regs.dx = 0x0200;
  regs = dos(m, regs);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(regs.ax, line.size());

  put_bytes(m, 0x2000, 0x0100, "err");
  regs = {};
  regs.set_ah(0x40);
  regs.bx = 2;
  regs.cx = 3;
  regs.ds = 0x2000;
  regs.dx = 0x0100;
  dos(m, regs);
  // Characters, strings and both handles share one buffer in call order, and taking the output
  // empties it, so the second take gives nothing.
  EXPECT_EQ(m.dos().take_output(), ">dollar ends itto stdout\nerr");
  EXPECT_EQ(m.dos().take_output(), "");
}

TEST(DosOutput, TheHostHookTakesTheOutputWhenSet) {
  Machine m;
  std::string seen;
  // With the hook set, text goes to the host and none is kept for take_output.
  m.hooks().output = [&](std::string_view text) { seen.append(text); };
  Registers regs;
  regs.set_ah(0x02);
  regs.set_dl('!');
  dos(m, regs);
  EXPECT_EQ(seen, "!");
  EXPECT_EQ(m.dos().take_output(), "");
}

TEST(DosOutput, WritesToBadHandlesFail) {
  Machine m;
  Registers regs;
  regs.set_ah(0x40);
  regs.bx = 7;  // not open
  regs.cx = 1;
  regs = dos(m, regs);
  EXPECT_TRUE(regs.carry);
  // Error 06h with carry set is DOS's "invalid handle".
  EXPECT_EQ(regs.ax, 0x06);
  regs = {};
  regs.set_ah(0x40);
  regs.bx = 4;  // the printer takes the bytes and drops them
  regs.cx = 5;
  regs = dos(m, regs);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(regs.ax, 5);
  EXPECT_EQ(m.dos().take_output(), "");
}

// ---- keyboard

TEST(DosKeyboard, Function0CWithAL0EmptiesTheBuffer) {
  Machine m;
  // The character serves as the whole key word, with a zero scan code; only the number of waiting
  // keys matters here.
  for (char c : std::string("typed")) m.type_key(static_cast<uint16_t>(c));
  ASSERT_EQ(m.keyboard().buffered(), 5u);
  Registers regs;
  regs.ax = 0x0C00;
  regs = dos(m, regs);
  EXPECT_EQ(m.keyboard().buffered(), 0u);
  EXPECT_EQ(regs.al(), 0);
}

TEST(DosKeyboard, TypedKeysArriveInOrderThroughTheInputFunctions) {
  Machine m;
  m.type_key(0x1E61);  // 'a'
  m.type_key(0x3062);  // 'b'
  // Function 0Bh only tells whether a key waits. It must not take the key, since function 08h
  // still has to return 'a'.
  EXPECT_EQ(ah_call(m, 0x0B).al(), 0xFF);
  EXPECT_EQ(ah_call(m, 0x08).al(), 'a');
  Registers regs;
  regs.set_ah(0x06);
  // DL = FFh turns function 06h from output into a request for a key that does not wait.
  regs.set_dl(0xFF);
  EXPECT_EQ(dos(m, regs).al(), 'b');
  EXPECT_EQ(ah_call(m, 0x0B).al(), 0x00);
  EXPECT_EQ(dos(m, regs).al(), 0x00);  // nothing waiting
  // A call that would have to wait for a key cannot: it fails.
  const Registers waited = ah_call(m, 0x07);
  EXPECT_TRUE(waited.carry);
}

TEST(DosKeyboard, Function0CThenAnInputFunctionFindsTheBufferEmpty) {
  Machine m;
  m.type_key('q');
  Registers regs;
  // AL names the input function to run after the flush. The 'q' is dropped first, so function 06h
  // finds no key and gives 0.
  regs.ax = 0x0C06;
  regs.set_dl(0xFF);
  regs = dos(m, regs);
  EXPECT_EQ(regs.al(), 0);
  EXPECT_EQ(m.keyboard().buffered(), 0u);
}

// ---- vectors, date and time

TEST(DosVectors, SetAndGetAVector) {
  Machine m;
  Registers regs;
  regs.ax = 0x2560;
  regs.ds = 0x1234;
  regs.dx = 0x5678;
  dos(m, regs);
  // Each vector takes four bytes, offset word first: vector 60h has its offset at 180h and its
  // segment at 182h.
  EXPECT_EQ(m.read16(0, 0x60 * 4), 0x5678);
  EXPECT_EQ(m.read16(0, 0x60 * 4 + 2), 0x1234);
  regs = {};
  regs.ax = 0x3560;
  regs = dos(m, regs);
  EXPECT_EQ(regs.es, 0x1234);
  EXPECT_EQ(regs.bx, 0x5678);
}

TEST(DosTime, DateAndTimeComeFromTheMachineClock) {
  MachineOptions options;
  options.clock.start = {1993, 4, 1, 23, 59, 58};  // a Thursday
  Machine m(options);
  // 23:59:58 plus 1.25 s is 23:59:59.25, so DH is 59 and DL, which counts hundredths, is 25.
  m.clock().advance(1'250'000'000);  // 1.25 s
  Registers date = ah_call(m, 0x2A);
  EXPECT_EQ(date.cx, 1993);
  EXPECT_EQ(date.dh(), 4);
  EXPECT_EQ(date.dl(), 1);
  // Days of the week count from Sunday as 0, which makes Thursday 4.
  EXPECT_EQ(date.al(), 4);
  Registers time = ah_call(m, 0x2C);
  EXPECT_EQ(time.ch(), 23);
  EXPECT_EQ(time.cl(), 59);
  EXPECT_EQ(time.dh(), 59);
  EXPECT_EQ(time.dl(), 25);
  // One more second passes midnight, so the day, and the weekday with it, must move on to Friday
  // the 2nd.
  m.clock().advance(1'000'000'000);
  date = ah_call(m, 0x2A);
  EXPECT_EQ(date.dh(), 4);
  EXPECT_EQ(date.dl(), 2);
  EXPECT_EQ(date.al(), 5);
}

TEST(Dos, UnknownFunctionsFailWithError1) {
  Machine m;
  // Some of these exist in MS-DOS, such as 30h for the version and 4Ch to end a program, but this
  // DOS answers them with error 1 too.
  for (uint8_t ah : {0x00, 0x30, 0x42, 0x4C, 0xFF}) {
    const Registers regs = ah_call(m, ah);
    EXPECT_TRUE(regs.carry) << int{ah};
    EXPECT_EQ(regs.ax, 0x01) << int{ah};
  }
}

// ---- memory

TEST(DosMemory, AskingForFFFFhGivesTheLargestBlockWhichCanThenBeHad) {
  Machine m;  // 576 KB: from 1000h up to A000h
  Registers regs = ah_call(m, 0x48, 0xFFFF);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 0x08);
  // A failed request reports the largest free block in BX: A000h - 1000h = 9000h paragraphs of 16
  // bytes.
  EXPECT_EQ(regs.bx, 0x9000);
  regs = ah_call(m, 0x48, regs.bx);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(regs.ax, 0x1000);
  regs = ah_call(m, 0x48, 0xFFFF);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.bx, 0);
  regs = ah_call(m, 0x48, 1);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 0x08);
}

TEST(DosMemory, TheSizeFollowsTheOptions) {
  // 64 KB is 1000h paragraphs; 1000 KB is held to the 9000h that fit below A000h.
  for (const auto& [kb, largest] : {std::pair{64u, 0x1000}, {0u, 0}, {1000u, 0x9000}}) {
    MachineOptions options;
    options.dos_kb = kb;
    Machine m(options);
    EXPECT_EQ(ah_call(m, 0x48, 0xFFFF).bx, largest) << kb;
  }
}

TEST(DosMemory, FreedBlocksAreFoundAgainAndBadSegmentsRefused) {
  Machine m;
  const uint16_t a = ah_call(m, 0x48, 0x100).ax;
  const uint16_t b = ah_call(m, 0x48, 0x100).ax;
  EXPECT_EQ(a, 0x1000);
  // The second block starts exactly 100h paragraphs above the first: no paragraph between them
  // goes to a header.
  EXPECT_EQ(b, 0x1100);
  EXPECT_FALSE(ah_call(m, 0x49, 0, a).carry);
  Registers regs = ah_call(m, 0x49, 0, a);  // twice
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 0x09);
  EXPECT_EQ(ah_call(m, 0x48, 0x80).ax, a);
  // The hole left at 1080h has only 80h paragraphs, so the largest block is the one from 1200h to
  // A000h, 8E00h.
  EXPECT_EQ(ah_call(m, 0x48, 0xFFFF).bx, 0x9000 - 0x200);
}

TEST(DosMemory, ResizeGrowsIntoFreeRoomOnly) {
  Machine m;
  const uint16_t a = ah_call(m, 0x48, 0x100).ax;
  ah_call(m, 0x48, 0x100);  // a block right above a
  Registers regs = ah_call(m, 0x4A, 0x180, a);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(regs.ax, 0x08);
  // On failure BX holds the most the block could have. With a neighbour right above, that is its
  // present 100h.
  EXPECT_EQ(regs.bx, 0x100);
  EXPECT_FALSE(ah_call(m, 0x4A, 0x40, a).carry);
  // Shrinking from 100h to 40h frees C0h paragraphs, just enough for this request, so it must land
  // directly above the shortened block.
  EXPECT_EQ(ah_call(m, 0x48, 0xC0).ax, a + 0x40);  // the room given back is used
  EXPECT_EQ(ah_call(m, 0x4A, 0x10, 0x7777).ax, 0x09);
  // The program's own block may shrink but not grow.
  EXPECT_FALSE(ah_call(m, 0x4A, 0x100, m.psp_segment()).carry);
  EXPECT_TRUE(ah_call(m, 0x4A, 0xF000, m.psp_segment()).carry);
}

// ---- break

void install_far_return_handler(Machine& m, uint8_t code) {
  // The handler lives in the program's prefix, as the program keeps it.
  const uint16_t psp = m.psp_segment();
  // The whole handler is this one byte: CBh is a far return, CFh an interrupt return.
  m.write8(psp, 0x005C, code);
  Registers regs;
  regs.ax = 0x2523;
  regs.ds = psp;
  regs.dx = 0x005C;
  m.interrupt(0x21, regs);
}

TEST(DosBreak, WithDosOwnHandlerTheProgramEnds) {
  Machine m;
  EXPECT_THROW(m.press_break(), ProgramTerminated);
  Registers regs;
  EXPECT_THROW(m.interrupt(0x23, regs), ProgramTerminated);
}

TEST(DosBreak, AHandlerThatReturnsLetsTheProgramGoOn) {
  // A far return leaves the flags pushed by the interrupt on the stack and an interrupt return
  // takes them off; the program must go on after either.
  for (const uint8_t code : {0xCB, 0xCF}) {
    Machine m;
    install_far_return_handler(m, code);
    EXPECT_NO_THROW(m.press_break()) << int{code};
    // The second press shows that the first left the handler in place and the machine fit to go
    // on.
    EXPECT_NO_THROW(m.press_break()) << int{code};
  }
}

TEST(DosBreak, EndingTheProgramPutsBackTheVectorsOfItsPrefix) {
  Machine m;
  // Vector 22h lies at 22h * 4 = 88h; offset and segment are joined into one number to compare
  // after the program ends.
  const uint32_t vector22 = m.read16(0, 0x88) | uint32_t{m.read16(0, 0x8A)} << 16;
  install_far_return_handler(m, 0xCB);
  Registers regs;
  regs.ax = 0x2522;
  regs.ds = 0x5000;
  m.interrupt(0x21, regs);
  m.end_program();
  EXPECT_EQ(m.read16(0, 0x88) | uint32_t{m.read16(0, 0x8A)} << 16, vector22);
  // Vector 23h must point at DOS's own handler again, or the last press would run the program's
  // byte instead of ending it.
  EXPECT_EQ(m.read16(0, 0x23 * 4 + 2), Dos::kernel_segment);
  EXPECT_EQ(m.read16(0, 0x23 * 4), Dos::break_handler_offset);
  EXPECT_THROW(m.press_break(), ProgramTerminated);  // as before the program ran
}

}  // namespace
}  // namespace zav::machine
