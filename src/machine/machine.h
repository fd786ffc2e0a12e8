// The PC-9801 that the program runs on: a 1 MB address space reached by segment and offset, I/O
// ports by number, software interrupts with a register set, and the devices behind them.
//
// What the program sees (and nothing else):
//   memory    read8/write8/read16/write16 and the block forms below; every address is
//             (segment * 16 + offset) modulo 1 MB, and an access outside RAM and video memory
//             reads FFh and writes nowhere. Nothing ever touches host memory outside the model.
//   ports     in/out; a port with nothing behind it reads FFh.
//   interrupts interrupt(n, regs): BIOS 18h, MS-DOS 21h/29h/DCh, the EMS manager 67h, and the
//             break interrupt 23h through its vector.
//   the interrupt flag, for the few places where the program masks interrupts.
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
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/clock.h"
#include "machine/registers.h"

namespace zav::machine {

class AddressSpace;
class GraphicsVram;
class GraphicCharger;
class DisplayController;
class PaletteRegisters;
class KeyboardBios;
class Bios;
class Dos;
class EmsManager;
class SoundBoard;
class JoystickBoard;

// What is installed in the machine. A test builds a machine in a line with the defaults (virtual
// clock, fixed start time, no drive A:, expanded memory present, no sound or joystick board).
struct MachineOptions {
  std::filesystem::path drive_a;  // host directory mounted as drive A:; empty = no files at all
  uint32_t dos_kb = 576;          // conventional memory free for the program (KB), at most 576
  uint16_t ems_pages = 256;       // 16 KB pages of expanded memory; 0 = no manager installed
  bool sound_board = false;       // a sound board (AY-3-8910 style chip at 188h/18Ah)
  uint16_t joystick_board_port = 0;  // E3E0h, E5E0h or E7E0h; 0 = no joystick board
  ClockOptions clock{};
};

// One entry of the trace that tests switch on: a port write or an interrupt call, in order.
struct TraceEvent {
  enum class Kind : uint8_t { port_write, interrupt };
  Kind kind;
  uint16_t number;          // port number, or interrupt number
  uint16_t value;           // byte written, or AX at the call
  bool interrupts_enabled;  // the interrupt flag at that moment
  bool operator==(const TraceEvent&) const = default;
};

// The host's view of what happens on the display.
struct HostHooks {
  std::function<void()> retrace;                 // a status read saw a vertical retrace begin
  std::function<void(int page)> display_page;    // port A4h was written (page now on show)
  std::function<void(bool on)> graphics_display; // the graphics display was switched on or off
  std::function<void(std::string_view)> output;  // the program wrote to standard output/error
};

// Thrown out of interrupt() when MS-DOS ends the program on its own (a break with DOS's own
// break handler still in place). The host catches it; the program never does.
struct ProgramTerminated {
  int status;
};

class Machine {
 public:
  explicit Machine(MachineOptions options = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- memory, as the processor reaches it (graphic charger applied in the plane windows)
  uint8_t read8(uint16_t segment, uint16_t offset);
  void write8(uint16_t segment, uint16_t offset, uint8_t value);
  uint16_t read16(uint16_t segment, uint16_t offset);  // little endian, two byte accesses
  void write16(uint16_t segment, uint16_t offset, uint16_t value);

  // Block forms: the same as that many byte accesses at offset, offset+1, ... (the offset wraps
  // within the segment, as a string instruction's does), but fast.
  void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out);
  void write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> data);
  void fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count);
  // Rows: rows x width bytes from src (src_stride apart) written at offset + r * dst_stride.
  // The drawing hot path: one call per pass over a pattern, charger mode looked at once.
  void write_rows(uint16_t segment, uint16_t offset, const uint8_t* src, std::size_t width,
                  std::size_t rows, std::size_t src_stride, std::size_t dst_stride);
  // Same as write_rows with every byte of the box equal to value.
  void fill_rows(uint16_t segment, uint16_t offset, uint8_t value, std::size_t width,
                 std::size_t rows, std::size_t dst_stride);

  // ---- I/O ports
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

  // ---- the interrupt flag (CLI/STI, PUSHF/POPF)
  bool interrupts_enabled() const { return interrupt_flag_; }
  // Clears the flag and returns its previous state, for restore_interrupts.
  bool disable_interrupts();
  void restore_interrupts(bool previous);
  void enable_interrupts() { interrupt_flag_ = true; }

  // ---- software interrupts (INT n)
  void interrupt(uint8_t number, Registers& regs);

  // The program's prefix segment (PSP): the program image starts 10h paragraphs above it, and
  // the program may keep code bytes there (for instance a break handler, a far return CBh).
  uint16_t psp_segment() const;
  // MS-DOS ending the program: puts back the vectors kept in its prefix (22h, 23h, 24h).
  void end_program();

  // ---- host side: keyboard, joysticks, break
  void key_down(uint8_t key_code);  // PC-98 key code; sets its bit of the key-state table
  void key_up(uint8_t key_code);
  void type_key(uint16_t key);      // into the keyboard buffer (scan code << 8 | character)
  void press_break();               // CTRL+C or STOP: raises interrupt 23h through its vector
  // Joystick lines of stick 0 or 1 as the program reads them once inverted: bit 0 up, 1 down,
  // 2 left, 3 right, 4 trigger 1, 5 trigger 2; 1 = pressed. Reaches whichever boards exist.
  void set_joystick(int stick, uint8_t pressed);

  // ---- host side: display
  static constexpr int screen_width = 640;
  static constexpr int screen_height = 400;
  // The page on show through the palette, 0x00RRGGBB per pixel (4-bit level x 17 per channel);
  // black while the graphics display is off.
  void scan_out(std::span<uint32_t> pixels);  // pixels.size() >= 640 * 400
  bool graphics_display_on() const;
  int display_page() const;  // port A4h bit 0
  int access_page() const;   // port A6h bit 0
  HostHooks& hooks() { return hooks_; }

  // ---- time
  Clock& clock() { return clock_; }

  // ---- tests
  void set_trace(bool on);
  const std::vector<TraceEvent>& trace() const { return trace_; }
  void clear_trace() { trace_.clear(); }

  // Devices, for tests and the host that need to look inside.
  AddressSpace& memory() { return *memory_; }
  GraphicsVram& vram() { return *vram_; }
  GraphicCharger& charger() { return *charger_; }
  DisplayController& display() { return *display_; }
  PaletteRegisters& palette() { return *palette_; }
  KeyboardBios& keyboard() { return *keyboard_; }
  Bios& bios() { return *bios_; }
  Dos& dos() { return *dos_; }
  EmsManager* ems() { return ems_.get(); }  // null when no manager is installed
  SoundBoard* sound_board() { return sound_.get(); }
  JoystickBoard* joystick_board() { return joystick_.get(); }
  const MachineOptions& options() const { return options_; }

  // Internal, for the firmware: the BIOS switching the graphics display and choosing the page
  // on show (as its 40h/41h/42h calls do on the hardware), without a traced port write.
  void set_graphics_display(bool on);
  void set_display_page(int page);

  // Internal: devices record their own events here.
  void record(TraceEvent event) {
    if (tracing_) trace_.push_back(event);
  }

 private:
  MachineOptions options_;
  Clock clock_;
  HostHooks hooks_;
  bool interrupt_flag_ = true;
  bool tracing_ = false;
  std::vector<TraceEvent> trace_;
  // Devices are held by pointer so that this header stays small; each is created once, in the
  // constructor, and lives as long as the machine.
  std::unique_ptr<GraphicsVram> vram_;
  std::unique_ptr<GraphicCharger> charger_;
  std::unique_ptr<PaletteRegisters> palette_;
  std::unique_ptr<AddressSpace> memory_;
  std::unique_ptr<DisplayController> display_;
  std::unique_ptr<KeyboardBios> keyboard_;
  std::unique_ptr<EmsManager> ems_;
  std::unique_ptr<SoundBoard> sound_;
  std::unique_ptr<JoystickBoard> joystick_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Bios> bios_;
};

}  // namespace zav::machine
