// The PC-9801 that the program runs on: a 1 MB address space reached by segment and offset, I/O
// ports by number, software interrupts with a register set, and the devices behind them.
//
// What the program sees is the Bus (bus.h), and nothing else:
//   memory    every address is (segment * 16 + offset) modulo 1 MB, and an access outside RAM
//             and video memory reads FFh and writes nowhere. Nothing ever touches host memory
//             outside the model.
//   ports     a port with nothing behind it reads FFh.
//   interrupts BIOS 18h, MS-DOS 21h/29h/DCh, the EMS manager 67h, and the break interrupt 23h
//             through its vector.
//
// What the host sees besides: the key-state table and keyboard buffer (press/release/type),
// the joysticks, the scan-out of the page on show, hooks for retraces and page switches, the
// program's standard output, and the traces that tests read.
//
// Fixed layout of low memory (the firmware fills it; the address space only provides it):
//   0000:0000-03FF  interrupt vector table
//   0000:0400-05FF  BIOS work area: 0500h flag byte (bit 5 = no key beep), 052Ah-0539h key-state
//                   table, 054Ch bit 7 = graphics display on
//   0000:0600-07FF  DOS work area: 0710h cursor line, 0711h function-key line shown,
//                   071Ch cursor column
//   0100:0000       the DOS kernel and its default break handler
//   0200:0000       the EMS manager's device header (name "EMMXXXX0" at offset 0Ah), when one is
//                   installed; vector 67h points into this segment
//   0400:0000       the program's prefix (PSP); its image from segment 0410h
//   1000:0000 up    DOS free memory, to 1000h + dos_kb * 64 paragraphs (at most A000h)
//
// Port map: see port_map.cpp, one line per port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machine/chips/address_space.h"
#include "machine/firmware/bios.h"
#include "machine/bus.h"
#include "machine/clock.h"
#include "machine/chips/display_controller.h"
#include "machine/firmware/dos.h"
#include "machine/firmware/ems_manager.h"
#include "machine/chips/graphic_charger.h"
#include "machine/chips/graphics_vram.h"
#include "machine/host_hooks.h"
#include "machine/chips/joystick_board.h"
#include "machine/firmware/keyboard_bios.h"
#include "machine/machine_options.h"
#include "machine/memory.h"
#include "machine/chips/palette_registers.h"
#include "machine/chips/scan_out.h"
#include "machine/chips/sound_board.h"
#include "machine/trace.h"
#include "machine/unmodelled.h"

namespace zav::machine {

// The firmware sees the machine only as its memory (and the BIOS as the display it switches):
// the private bases are what the machine hands each of them.
class Machine final : public Bus, private Memory, private BiosDisplay {
 public:
  explicit Machine(MachineOptions options = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- the bus
  uint8_t read8(uint16_t segment, uint16_t offset) override;
  void write8(uint16_t segment, uint16_t offset, uint8_t value) override;
  uint16_t read16(uint16_t segment, uint16_t offset) override;
  void write16(uint16_t segment, uint16_t offset, uint16_t value) override;
  void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) override;
  void write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> data) override;
  void fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count) override;
  void write_rows(uint16_t segment, uint16_t offset, const uint8_t* src, std::size_t width,
                  std::size_t rows, std::size_t src_stride, std::size_t dst_stride) override;
  void fill_rows(uint16_t segment, uint16_t offset, uint8_t value, std::size_t width,
                 std::size_t rows, std::size_t dst_stride) override;
  void write_passes(const RowBox& box, std::span<const RowPass> passes) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  bool interrupts_enabled() const override { return interrupt_flag_; }
  bool disable_interrupts() override;
  void restore_interrupts(bool previous) override;
  void enable_interrupts() override { interrupt_flag_ = true; }
  void interrupt(uint8_t number, Registers& regs) override;

  // The program's prefix segment (PSP), as MS-DOS function 62h reports it.
  uint16_t psp_segment() const;
  // MS-DOS ending the program: puts back the vectors kept in its prefix (22h, 23h, 24h).
  void end_program();

  // ---- host side: keyboard, joysticks, break
  void key_down(uint8_t key_code);  // PC-98 key code; sets its bit of the key-state table
  void key_up(uint8_t key_code);
  void type_key(uint16_t key);  // into the keyboard buffer (scan code << 8 | character)
  void press_break();           // CTRL+C or STOP: raises interrupt 23h through its vector
  // Joystick lines of stick 0 or 1 as the program reads them once inverted: bit 0 up, 1 down,
  // 2 left, 3 right, 4 trigger 1, 5 trigger 2; 1 = pressed. Reaches whichever boards exist.
  void set_joystick(int stick, uint8_t pressed);

  // ---- host side: display
  static constexpr int screen_width = 640;
  static constexpr int screen_height = 400;
  // The page on show through the palette, 0x00RRGGBB per pixel (4-bit level x 17 per channel);
  // black while the graphics display is off.
  void scan_out(std::span<uint32_t> pixels);  // pixels.size() >= 640 * 400
  // The same into a buffer that holds the lines of an earlier scan-out as held says (a number
  // per line, all 0 for none): only the lines that it lacks are copied, and held is brought up
  // to date. Only the lines that changed since the last scan-out are converted, either way.
  void scan_out(std::span<uint32_t> pixels, std::span<uint64_t> held);
  bool graphics_display_on() const;
  int display_page() const;  // port A4h bit 0
  int access_page() const;   // port A6h bit 0
  HostHooks& hooks() { return hooks_; }

  // ---- time
  Clock& clock() { return clock_; }

  // ---- what reached a gap of the model, counted and named, in every run
  const Unmodelled& unmodelled() const { return unmodelled_; }

  // ---- tests
  void set_trace(bool on);
  const std::vector<TraceEvent>& trace() const { return trace_; }
  void clear_trace() { trace_.clear(); }

  // Devices, for tests and the host that need to look inside.
  AddressSpace& memory() { return memory_; }
  GraphicsVram& vram() { return vram_; }
  GraphicCharger& charger() { return charger_; }
  DisplayController& display() { return display_; }
  PaletteRegisters& palette() { return palette_; }
  KeyboardBios& keyboard() { return keyboard_; }
  Bios& bios() { return bios_; }
  Dos& dos() { return dos_; }
  EmsManager* ems() { return ems_ ? &*ems_ : nullptr; }  // null when no manager is installed
  SoundBoard* sound_board() { return sound_ ? &*sound_ : nullptr; }
  JoystickBoard* joystick_board() { return joystick_ ? &*joystick_ : nullptr; }
  const MachineOptions& options() const { return options_; }

 private:
  // The BIOS switching the graphics display and choosing the page on show, without a traced
  // port write; port A4h comes here too. Either tells the host.
  void set_graphics_display(bool on) override;
  void set_display_page(int page) override;

  void record(TraceEvent event) {
    if (tracing_) trace_.push_back(event);
  }
  // An access that reached a gap: counted, named, and traced after the access itself.
  void note_unmodelled(const Gap& gap);
  void record_unmodelled(const Gap& gap);
  void dispatch_interrupt(uint8_t number, Registers& regs);

  // A port write recorded and sent to whatever is behind the port.
  [[gnu::noinline]] void out_to_device(uint16_t port, uint8_t value);

  MachineOptions options_;
  Clock clock_;
  HostHooks hooks_;
  bool interrupt_flag_ = true;
  bool tracing_ = false;
  std::vector<TraceEvent> trace_;
  Unmodelled unmodelled_;
  // The devices, in the order they are built: MS-DOS lays out low memory once the address
  // space exists; the EMS manager then adds its device header and vector; the BIOS comes last.
  GraphicsVram vram_;
  GraphicCharger charger_;
  PaletteRegisters palette_;
  AddressSpace memory_;
  DisplayController display_;
  KeyboardBios keyboard_;
  std::optional<SoundBoard> sound_;
  std::optional<JoystickBoard> joystick_;
  Dos dos_;
  std::optional<EmsManager> ems_;
  Bios bios_;
  ScanOut scanned_;  // the picture on show as last scanned out
};

}  // namespace zav::machine
