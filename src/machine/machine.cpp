/*
 * Joins the emulated devices into one machine and routes the program's and the host's calls to
 * them. Memory accesses go to memory_, which is built on the charger, the video memory and the
 * palette; batches of row passes may skip the port map and go straight to the charger. Software
 * interrupts are dispatched by number to the BIOS, DOS or EMS objects, and calls that find no
 * handler are noted in unmodelled_ and then recorded. The host feeds in keys and joystick states,
 * reads finished pictures through scanned_, and hears of display changes through hooks_.
 */
#include "machine/machine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "machine/chips/scan_out.h"

namespace zav::machine {
namespace {

// Too much DOS memory is cut down silently to max_dos_kb, but a wrong joystick port throws, which
// makes construction of the Machine fail. Port 0 passes because it means that no board is fitted.
MachineOptions checked(MachineOptions options) {
  options.dos_kb = std::min(options.dos_kb, max_dos_kb);
  const uint16_t port = options.joystick_board_port;
  if (port != 0 && port != 0xE3E0 && port != 0xE5E0 && port != 0xE7E0) {
    throw std::invalid_argument("joystick board port must be E3E0h, E5E0h or E7E0h");
  }
  return options;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list, so
// options_ must be declared before clock_, which reads it.
Machine::Machine(MachineOptions options)
    : options_(checked(std::move(options))),
      clock_(options_.clock),
      memory_(charger_, vram_, palette_),
      display_(clock_),
      keyboard_(*this),
      dos_(*this, keyboard_, clock_, hooks_, unmodelled_, options_),
      bios_(*this, keyboard_, *this, unmodelled_) {
  // These three devices exist only when the options ask for them, so every later use has to test
  // the optional first.
  if (options_.sound_board) sound_.emplace();
  if (options_.joystick_board_port != 0) joystick_.emplace(options_.joystick_board_port);
  if (options_.ems_pages != 0) ems_.emplace(static_cast<Memory&>(*this), unmodelled_, options_.ems_pages);
}

Machine::~Machine() = default;

// ---- memory

uint8_t Machine::read8(uint16_t segment, uint16_t offset) { return memory_.read8(segment, offset); }

void Machine::write8(uint16_t segment, uint16_t offset, uint8_t value) {
  memory_.write8(segment, offset, value);
}

// The offset wraps inside the segment: a word read at FFFFh takes its low byte from FFFFh and its
// high byte from 0000h of the same segment.
uint16_t Machine::read16(uint16_t segment, uint16_t offset) {
  const uint8_t low = memory_.read8(segment, offset);
  const uint8_t high = memory_.read8(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(low | high << 8);
}

// Low byte first, with the same wrap: 1234h written at FFFFh puts 34h there and 12h at 0000h.
void Machine::write16(uint16_t segment, uint16_t offset, uint16_t value) {
  memory_.write8(segment, offset, static_cast<uint8_t>(value));
  memory_.write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Machine::read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) {
  memory_.read_block(segment, offset, out);
}

void Machine::write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> data) {
  // A block is a single row, so neither stride is ever stepped and both can be 0.
  memory_.write_rows(segment, offset, data.data(), data.size(), 1, 0, 0);
}

void Machine::fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count) {
  memory_.fill_rows(segment, offset, value, count, 1, 0);
}

void Machine::write_rows(uint16_t segment, uint16_t offset, const uint8_t* src, std::size_t width,
                         std::size_t rows, std::size_t src_stride, std::size_t dst_stride) {
  memory_.write_rows(segment, offset, src, width, rows, src_stride, dst_stride);
}

void Machine::fill_rows(uint16_t segment, uint16_t offset, uint8_t value, std::size_t width,
                        std::size_t rows, std::size_t dst_stride) {
  memory_.fill_rows(segment, offset, value, width, rows, dst_stride);
}

// ---- batches

// The charger's two ports are written here without the port map in the way, and read-modify-write
// passes are gathered and done together; anything else is done as it comes, once what was
// gathered is done. While tracing, every pass goes through out and write_rows.
void Machine::write_passes(const RowBox& box, std::span<const RowPass> passes) {
  if (tracing_) {
    for (const RowPass& p : passes) {
      for (const PortWrite& o : p.outs) out(o.port, o.value);
      // A pass without source rows consists of port writes alone.
      if (p.src != nullptr) {
        write_rows(box.segment, box.offset, p.src, box.width, box.rows, box.src_stride,
                   box.dst_stride);
      }
    }
    return;
  }
  // An empty box draws nothing, but its port writes must still reach the devices.
  if (box.width == 0 || box.rows == 0) {  // port writes alone
    for (const RowPass& p : passes) {
      for (const PortWrite& o : p.outs) out(o.port, o.value);
    }
    return;
  }
  AddressSpace::WindowBox in_window{};
  const bool window = AddressSpace::in_one_window(box.segment, box.offset, box.width, box.rows,
                                                  box.dst_stride, in_window);
  PassGroup group;
  // Whether passes may be gathered: the box lies in a plane window, in the planes found here.
  const auto begin = [&] {
    // The test of window comes first because in_window is meaningful only when the box lies in one
    // window.
    return window && charger_.begin(group, vram_.planes_for_write(), in_window.offset, box.width,
                                    box.rows, box.src_stride, box.dst_stride);
  };
  bool gathering = begin();
  for (const RowPass& p : passes) {
    for (const PortWrite& o : p.outs) {
      if (o.port == GraphicCharger::tile_port) {
        charger_.write_tile(o.value);
      } else if (o.port == GraphicCharger::mode_port) {
        charger_.write_mode(o.value);
      } else {
        // What was gathered belongs to the planes as they were before this port write, so it has
        // to be finished before the device sees the value.
        charger_.finish(group);
        out_to_device(o.port, o.value);
        gathering = begin();  // the port may have changed which planes the windows reach
      }
    }
    if (p.src == nullptr || (gathering && charger_.gather(group, p.src))) continue;
    memory_.write_rows(box.segment, box.offset, p.src, box.width, box.rows, box.src_stride,
                       box.dst_stride);
  }
  // The group is local to this call, so passes still gathered here would otherwise be lost.
  charger_.finish(group);
}

// ---- the interrupt flag

bool Machine::disable_interrupts() {
  // Handing back the old state lets calls nest: the outer call returns true and the inner one
  // false, so the inner restore leaves interrupts off and only the outer one turns them on.
  const bool previous = interrupt_flag_;
  interrupt_flag_ = false;
  return previous;
}

void Machine::restore_interrupts(bool previous) { interrupt_flag_ = previous; }

// ---- software interrupts

void Machine::interrupt(uint8_t number, Registers& regs) {
  // Recorded before the dispatch, since the handler may change AX and the trace should show the
  // value on entry.
  record({TraceEvent::Kind::interrupt, number, regs.ax, interrupt_flag_});
  // last() alone cannot tell a new gap from an older one, so the count is compared before and
  // after the call.
  const uint64_t gaps_before = unmodelled_.interrupts();
  dispatch_interrupt(number, regs);
  // The firmware names the functions that it does not model.
  if (unmodelled_.interrupts() != gaps_before) record_unmodelled(unmodelled_.last());
}

void Machine::dispatch_interrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case 0x18: bios_.call(regs); return;
    case 0x21: dos_.call21(regs); return;
    case 0x23: dos_.raise_break(); return;
    case 0x29: dos_.call29(regs); return;
    case 0xDC: dos_.callDC(regs); return;
    case 0x67:
      // Without EMS pages this interrupt is treated like any vector with nothing behind it.
      if (ems_) {
        ems_->call(regs);
        return;
      }
      break;
    default: break;
  }
  // Nothing of ours behind this vector: the registers come back as they went in, with carry
  // set to say that the call did nothing.
  unmodelled_.note(Gap::call(number, regs.ah()));
  regs.carry = true;
}

// Notes and records in one step, whereas dispatch_interrupt only notes and leaves the recording to
// interrupt().
void Machine::note_unmodelled(const Gap& gap) {
  unmodelled_.note(gap);
  record_unmodelled(gap);
}

void Machine::record_unmodelled(const Gap& gap) {
  record({TraceEvent::Kind::unmodelled, gap.number, 0, interrupt_flag_, gap});
}

uint16_t Machine::psp_segment() const { return dos_.psp_segment(); }

void Machine::end_program() { dos_.end_program(); }

// ---- host side: keyboard, joysticks, break

void Machine::key_down(uint8_t key_code) { keyboard_.key_down(key_code); }

void Machine::key_up(uint8_t key_code) { keyboard_.key_up(key_code); }

void Machine::type_key(uint16_t key) { keyboard_.type_key(key); }

void Machine::press_break() { dos_.raise_break(); }

// The state goes to each board that is fitted; with neither, it is dropped.
void Machine::set_joystick(int stick, uint8_t pressed) {
  if (sound_) sound_->set_joystick(stick, pressed);
  if (joystick_) joystick_->set_joystick(stick, pressed);
}

// ---- host side: display

void Machine::scan_out(std::span<uint32_t> pixels) {
  scanned_.update(vram_, palette_, display_.graphics_display_on());
  const std::span<const uint32_t> picture = scanned_.picture();
  // A span too small for the whole picture is left untouched rather than partly filled.
  if (pixels.size() >= picture.size()) std::copy(picture.begin(), picture.end(), pixels.begin());
}

void Machine::scan_out(std::span<uint32_t> pixels, std::span<uint64_t> held) {
  scanned_.update(vram_, palette_, display_.graphics_display_on());
  scanned_.copy_to(pixels, held);
}

bool Machine::graphics_display_on() const { return display_.graphics_display_on(); }

int Machine::display_page() const { return vram_.display_page(); }

int Machine::access_page() const { return vram_.access_page(); }

void Machine::set_graphics_display(bool on) {
  // The state changes before the hook runs, so a host that asks graphics_display_on() from inside
  // it gets the new value. The hook is tested because calling an empty std::function throws.
  display_.set_graphics_display(on);
  if (hooks_.graphics_display) hooks_.graphics_display(on);
}

void Machine::set_display_page(int page) {
  vram_.set_display_page(page);
  // The page is read back from vram_, so the host is told the page actually kept there.
  if (hooks_.display_page) hooks_.display_page(vram_.display_page());
}

// ---- tests

void Machine::set_trace(bool on) { tracing_ = on; }

}  // namespace zav::machine
