/*
 * Each wrapper loads a fresh register set, raises its interrupt and hands back plain values where
 * there is an answer. Interrupt 21h goes through call, with AH set by with_ah; the two console
 * functions raise interrupts of their own. Opening, reading, writing and allocating turn the carry
 * flag into ok, while close_file drops it.
 */
#include "base/dos_calls.h"

#include "base/hardware.h"

namespace zav::dos {

namespace {

enum Function : uint8_t {
  flush_and_read = 0x0C,
  set_interrupt_vector = 0x25,
  date = 0x2A,
  time = 0x2C,
  open = 0x3D,
  close = 0x3E,
  read = 0x3F,
  write = 0x40,
  allocate = 0x48,
  get_psp = 0x62,
};

constexpr uint8_t read_access = 0x00;
constexpr uint8_t console_function = 0x10;  // CL of the console's own calls
constexpr uint8_t console_set_cursor = 0x03;

// The parameter is a copy: the caller's set stays as it was, and the answer is only in the
// returned one.
machine::Registers call(machine::Bus& bus, machine::Registers regs) {
  bus.interrupt(hw::dos_int, regs);
  return regs;
}

machine::Registers with_ah(uint8_t function) {
  machine::Registers regs;
  regs.set_ah(function);
  return regs;
}

Result result_of(const machine::Registers& regs) { return {!regs.carry, regs.ax}; }

// Functions 3Fh and 40h take the same registers: handle in BX, count in CX, buffer at DS:DX. An ok
// result does not mean that count bytes moved; value can be smaller, as at the end of a file.
Result transfer(machine::Bus& bus, uint8_t function, uint16_t handle, uint16_t segment,
                uint16_t offset, uint16_t count) {
  machine::Registers regs = with_ah(function);
  regs.bx = handle;
  regs.cx = count;
  regs.ds = segment;
  regs.dx = offset;
  return result_of(call(bus, regs));
}

}  // namespace

uint16_t program_prefix(machine::Bus& bus) { return call(bus, with_ah(get_psp)).bx; }

Result open_file(machine::Bus& bus, uint16_t segment, uint16_t offset) {
  machine::Registers regs = with_ah(open);
  regs.set_al(read_access);
  regs.ds = segment;
  regs.dx = offset;
  return result_of(call(bus, regs));
}

Result read_file(machine::Bus& bus, uint16_t handle, uint16_t segment, uint16_t offset,
                 uint16_t count) {
  return transfer(bus, read, handle, segment, offset, count);
}

Result write_file(machine::Bus& bus, uint16_t handle, uint16_t segment, uint16_t offset,
                  uint16_t count) {
  return transfer(bus, write, handle, segment, offset, count);
}

void close_file(machine::Bus& bus, uint16_t handle) {
  machine::Registers regs = with_ah(close);
  regs.bx = handle;
  call(bus, regs);
}

Allocation allocate_memory(machine::Bus& bus, uint16_t paragraphs) {
  machine::Registers regs = with_ah(allocate);
  regs.bx = paragraphs;
  regs = call(bus, regs);
  // On refusal AX holds an error code and BX the largest block. arena_create relies on this: it
  // asks for FFFFh paragraphs, reads largest, then asks for exactly that many.
  if (regs.carry) return {false, 0, regs.bx};
  return {true, regs.ax, 0};
}

void set_vector(machine::Bus& bus, uint8_t number, uint16_t segment, uint16_t offset) {
  machine::Registers regs = with_ah(set_interrupt_vector);
  regs.set_al(number);
  regs.ds = segment;
  regs.dx = offset;
  call(bus, regs);
}

void flush_keyboard(machine::Bus& bus) { call(bus, with_ah(flush_and_read)); }

Date get_date(machine::Bus& bus) {
  const machine::Registers regs = call(bus, with_ah(date));
  return {regs.cx, regs.dh(), regs.dl()};
}

Time get_time(machine::Bus& bus) {
  const machine::Registers regs = call(bus, with_ah(time));
  // DL, the hundredths of a second, is dropped.
  return {regs.ch(), regs.cl(), regs.dh()};
}

void fast_console_out(machine::Bus& bus, char c) {
  machine::Registers regs;
  regs.set_al(static_cast<uint8_t>(c));
  bus.interrupt(hw::fast_console_int, regs);
}

void set_console_cursor(machine::Bus& bus, uint8_t line, uint8_t column) {
  machine::Registers regs;
  // Interrupt DCh picks its function by CL, and AH then names the cursor operation, so both must
  // be set.
  regs.set_cl(console_function);
  regs.set_ah(console_set_cursor);
  regs.set_dh(line);
  regs.set_dl(column);
  bus.interrupt(hw::console_int, regs);
}

}  // namespace zav::dos
