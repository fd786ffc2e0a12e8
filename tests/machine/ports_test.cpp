// Ports, the interrupt flag, the trace, and the interrupt dispatch.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "machine/chips/joystick_board.h"
#include "machine/machine.h"

namespace zav::machine {
namespace {

using Kind = TraceEvent::Kind;

TEST(Ports, NothingBehindAPortReadsFF) {
  Machine m;  // no sound board, no joystick board
  for (uint16_t port : {0x0000, 0x007C, 0x00A4, 0x00A8, 0x0188, 0x018A, 0xE3E0, 0xE5E2, 0xFFFF}) {
    EXPECT_EQ(m.in(port), 0xFF) << port;
  }
  m.out(0x1234, 0x56);  // taken by nobody, and harmless
}

TEST(Ports, TraceRecordsWritesAndInterruptsInOrderWithTheFlag) {
  Machine m;
  m.out(0x7C, 0x80);  // not traced yet
  m.set_trace(true);
  const bool previous = m.disable_interrupts();
  EXPECT_TRUE(previous);
  m.out(0x7C, 0xC0);
  m.restore_interrupts(previous);
  m.out(0x7E, 0xFF);
  Registers regs;
  regs.ax = 0x0E41;
  m.interrupt(0x10, regs);  // recorded even though nothing answers it
  m.out(0x1234, 0x01);
  // Each access that reached a gap of the model is followed by the gap, named.
  const std::vector<TraceEvent> expected = {
      {Kind::port_write, 0x7C, 0xC0, false},
      {Kind::port_write, 0x7E, 0xFF, true},
      {Kind::interrupt, 0x10, 0x0E41, true},
      {Kind::unmodelled, 0x10, 0, true, Gap::call(0x10, 0x0E)},
      {Kind::port_write, 0x1234, 0x01, true},
      {Kind::unmodelled, 0x1234, 0, true, Gap::port_write(0x1234)},
  };
  EXPECT_EQ(m.trace(), expected);
  m.clear_trace();
  m.set_trace(false);
  m.out(0xA4, 0);
  EXPECT_TRUE(m.trace().empty());
}

TEST(Ports, InterruptFlag) {
  Machine m;
  EXPECT_TRUE(m.interrupts_enabled());
  EXPECT_TRUE(m.disable_interrupts());
  EXPECT_FALSE(m.disable_interrupts());
  m.restore_interrupts(false);
  EXPECT_FALSE(m.interrupts_enabled());
  m.enable_interrupts();
  EXPECT_TRUE(m.interrupts_enabled());
}

TEST(Interrupts, AVectorWithNothingBehindItSetsCarryAndKeepsRegisters) {
  for (uint8_t number : {0x10, 0x1A, 0x2F, 0x67}) {
    MachineOptions options;
    options.ems_pages = 0;  // no manager behind 67h
    Machine m(options);
    Registers regs;
    regs.ax = 0x1234;
    regs.bx = 0x5678;
    regs.ds = 0x9ABC;
    m.interrupt(number, regs);
    EXPECT_TRUE(regs.carry) << int(number);
    EXPECT_EQ(regs.ax, 0x1234);
    EXPECT_EQ(regs.bx, 0x5678);
    EXPECT_EQ(regs.ds, 0x9ABC);
  }
}

TEST(Machine, InstalledDevicesFollowTheOptions) {
  Machine plain;
  EXPECT_NE(plain.ems(), nullptr);
  EXPECT_EQ(plain.sound_board(), nullptr);
  EXPECT_EQ(plain.joystick_board(), nullptr);
  MachineOptions options;
  options.ems_pages = 0;
  options.sound_board = true;
  options.joystick_board_port = 0xE5E0;
  options.dos_kb = 2000;
  Machine full(options);
  EXPECT_EQ(full.ems(), nullptr);
  EXPECT_NE(full.sound_board(), nullptr);
  ASSERT_NE(full.joystick_board(), nullptr);
  EXPECT_EQ(full.joystick_board()->base(), 0xE5E0);
  EXPECT_EQ(full.options().dos_kb, 576u);
  options.joystick_board_port = 0xE4E0;
  EXPECT_THROW(Machine{options}, std::invalid_argument);
}

}  // namespace
}  // namespace zav::machine

namespace zav::machine {
namespace {

// What the model leaves out is counted and named; empty slots of boards that are not installed,
// and the firmware's calls that are modelled, are not.
TEST(Unmodelled, PortsAndCallsOutsideTheModelAreCountedAndNamed) {
  Machine m;  // no sound board, no joystick board
  m.in(0xA0);
  m.in(0x188);
  m.in(0xE3E0);
  m.out(0xA4, 0);
  m.out(0xE5E0, 0x40);
  Registers regs;
  regs.set_ah(0x2A);
  m.interrupt(0x21, regs);
  regs = {};
  regs.set_ah(0x18);  // a 30-line extension's call, with none installed
  m.interrupt(0x18, regs);
  EXPECT_EQ(m.unmodelled().total(), 0u);
  EXPECT_EQ(m.unmodelled().names(5), "");

  m.in(0x7C);  // the charger's mode cannot be read back
  m.in(0x1234);
  m.in(0x7C);
  m.out(0x0040, 1);  // a printer port
  const auto call = [&](uint8_t number, uint16_t ax, uint16_t cx = 0) {
    regs = {};
    regs.ax = ax;
    regs.cx = cx;
    m.interrupt(number, regs);
  };
  call(0x21, 0x4C00);
  call(0x18, 0x3100);
  call(0x1A, 0x0200);  // nothing behind this vector
  call(0xDC, 0x0500, 0x0010);
  call(0x67, 0x4400);
  EXPECT_EQ(m.unmodelled().port_reads(), 3u);
  EXPECT_EQ(m.unmodelled().port_writes(), 1u);
  EXPECT_EQ(m.unmodelled().interrupts(), 5u);
  EXPECT_EQ(m.unmodelled().names(10),
            "port 7Ch read (2 times), port 1234h read, port 40h write, int 21h AH=4Ch, "
            "int 18h AH=31h, int 1Ah AH=02h, int DCh CL=10h AH=05h, int 67h AH=44h");
  EXPECT_EQ(m.unmodelled().names(2), "port 7Ch read (2 times), port 1234h read, and 6 more");
  EXPECT_EQ(m.unmodelled().names(0), "and 8 more");
}

// A gap is the same gap only with the same port and direction, or interrupt and function.
TEST(Unmodelled, GapsAreTheSameOnlyInEveryField) {
  Unmodelled gaps;
  for (const Gap& gap : {Gap::port_read(0x43), Gap::port_write(0x43), Gap::port_read(0x4300),
                         Gap::call(0x43, 0), Gap::call(0x43, 1), Gap::call(0x43, 0, 0),
                         Gap::call(0x43, 0, 1), Gap::port_read(0x43), Gap::call(0x43, 0, 1)}) {
    gaps.note(gap);
  }
  ASSERT_EQ(gaps.met().size(), 7u);
  EXPECT_EQ(gaps.met()[0].times, 2u);
  EXPECT_EQ(gaps.met()[6].times, 2u);
  EXPECT_EQ(gaps.met()[6].gap.name(), "int 43h CL=01h AH=00h");
  EXPECT_EQ(gaps.total(), 9u);
}

}  // namespace
}  // namespace zav::machine
