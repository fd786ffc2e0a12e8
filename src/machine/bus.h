// The bus: the program's whole view of the machine, as a processor running it would have.
//
//   memory      bytes and words by segment and offset ((segment * 16 + offset) modulo 1 MB),
//               and block forms that are exactly their byte loops, for the drawing hot path:
//               whole rows in one call, so that the machine decides what lies behind them once
//   ports       in and out by number
//   batches     one box of rows written several times over, with port writes before each time,
//               in one call
//   interrupts  INT n with a register set; buffers are far pointers into the machine's memory
//   the interrupt flag, for the few places where the program masks interrupts
//
// Nothing here names a device: what answers at a port, an address or an interrupt is the
// machine's affair. The program's libraries see this header and no other of the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zav::machine {

// The register set that a software interrupt takes and gives back.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;  // set by a call that failed (MS-DOS convention)

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

// A byte written to a port.
struct PortWrite {
  uint16_t port = 0;
  uint8_t value = 0;
};

// A box of rows as write_rows takes it, less its data.
struct RowBox {
  uint16_t segment = 0, offset = 0;
  std::size_t width = 0, rows = 0, src_stride = 0, dst_stride = 0;
};

// One pass of a batch: its port writes in order, then the batch's box written from src (none
// when src is null).
struct RowPass {
  std::span<const PortWrite> outs;
  const uint8_t* src = nullptr;
};

class Bus {
 public:
  // ---- memory
  virtual uint8_t read8(uint16_t segment, uint16_t offset) = 0;
  virtual void write8(uint16_t segment, uint16_t offset, uint8_t value) = 0;
  virtual uint16_t read16(uint16_t segment, uint16_t offset) = 0;  // little endian, two bytes
  virtual void write16(uint16_t segment, uint16_t offset, uint16_t value) = 0;
  // The same as that many byte accesses at offset, offset + 1, ... (the offset wraps within
  // the segment, as a string instruction's does).
  virtual void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) = 0;
  virtual void write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> data) = 0;
  virtual void fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count) = 0;
  // rows x width bytes from src (src_stride apart) written at offset + r * dst_stride: the same
  // as the byte writes of row 0, then row 1, and so on.
  virtual void write_rows(uint16_t segment, uint16_t offset, const uint8_t* src,
                          std::size_t width, std::size_t rows, std::size_t src_stride,
                          std::size_t dst_stride) = 0;
  // The same with every byte of the box equal to value.
  virtual void fill_rows(uint16_t segment, uint16_t offset, uint8_t value, std::size_t width,
                         std::size_t rows, std::size_t dst_stride) = 0;

  // ---- I/O ports; a port with nothing behind it reads FFh
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;

  // ---- batches
  // The same as each pass in turn: its port writes by out, then, when it has a source,
  // write_rows(box.segment, box.offset, pass.src, box.width, box.rows, box.src_stride,
  // box.dst_stride). Every source is read before the call returns. For a caller that writes the
  // same box several times over with port writes in between: the machine sees them all at once.
  virtual void write_passes(const RowBox& box, std::span<const RowPass> passes) = 0;

  // ---- the interrupt flag (CLI/STI, PUSHF/POPF)
  virtual bool interrupts_enabled() const = 0;
  // Clears the flag and returns its previous state, for restore_interrupts.
  virtual bool disable_interrupts() = 0;
  virtual void restore_interrupts(bool previous) = 0;
  virtual void enable_interrupts() = 0;

  // ---- software interrupts (INT n)
  virtual void interrupt(uint8_t number, Registers& regs) = 0;

 protected:
  Bus() = default;
  ~Bus() = default;
  Bus(const Bus&) = default;
  Bus& operator=(const Bus&) = default;
};

}  // namespace zav::machine
