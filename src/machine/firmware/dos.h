// MS-DOS: interrupt 21h (files on drive A:, memory, vectors, keyboard buffer, date and time,
// standard output), interrupt 29h (fast console output, with the NEC console's escape
// sequences), interrupt DCh (the NEC console's own functions) and the break interrupt 23h.
//
// Interrupt 21h functions (AH):
//   02h/09h/40h output: handles 0-2 (the console) go to the host's output hook, or are kept for
//            take_output() when there is none; 3 and 4 (AUX, PRN) take the bytes and drop them
//   06h/0Bh  direct console input and input status from the keyboard buffer; 01h/07h/08h give
//            a key that is waiting, and, since nothing here can wait, fail with 01h otherwise
//   0Ch      empties the keyboard buffer, then runs function AL (01h, 06h, 07h, 08h) if given
//   25h/35h  set and get an interrupt vector
//   2Ah/2Ch  date and time from the machine's clock
//   3Dh/3Eh/3Fh  open (read access only: drive A: is read only), close, read; the name and the
//            buffer are at DS:DX
//   48h/49h/4Ah  memory from 1000h up to 1000h + dos_kb * 64 paragraphs (at most A000h)
//   62h      the program's prefix segment in BX
// Failures set carry with the DOS error in AX; an unknown function fails with 01h.
//
// Low memory as DOS leaves it: the vectors of 21h, 22h, 23h, 24h, 29h and DCh point into the
// kernel at segment 0100h (23h at DOS's own break handler); the program's prefix at 0400h keeps
// the 22h, 23h and 24h vectors at its offsets 0Ah, 0Eh and 12h; the console's work bytes are set
// as after a fresh start (see dos_console.h).
// Not modelled: writing, creating and deleting files, directories, other drives, processes (EXEC,
// 4Ch from the program), country and IOCTL calls; an unknown function fails with 01h and is
// counted and named.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "machine/bus.h"
#include "machine/clock.h"
#include "machine/firmware/keyboard_bios.h"
#include "machine/host_hooks.h"
#include "machine/machine_options.h"
#include "machine/memory.h"
#include "machine/unmodelled.h"

namespace zav::machine {

class Dos {
 public:
  static constexpr uint16_t kernel_segment = 0x0100;
  static constexpr uint16_t break_handler_offset = 0x0010;
  static constexpr uint16_t program_prefix_segment = 0x0400;
  static constexpr uint16_t free_memory_segment = 0x1000;
  static constexpr uint16_t memory_top_segment = 0xA000;
  static constexpr int break_exit_status = 0;  // what a program ended by a break returns

  // AH of the interrupt 21h calls that are modelled.
  enum Function : uint8_t {
    read_char_echo = 0x01,
    write_char = 0x02,
    direct_console = 0x06,
    read_char_raw = 0x07,
    read_char = 0x08,
    write_string = 0x09,
    input_status = 0x0B,
    flush_and_read = 0x0C,
    set_vector = 0x25,
    get_date = 0x2A,
    get_time = 0x2C,
    get_vector = 0x35,
    open_file = 0x3D,
    close_file = 0x3E,
    read_file = 0x3F,
    write_file = 0x40,
    allocate_memory = 0x48,
    free_memory = 0x49,
    resize_memory = 0x4A,
    get_psp = 0x62,
  };

  // Drive A:, the memory it hands out and the console's set-up as the options say; the hooks
  // are read at each call, so a host may set them later.
  Dos(Memory& memory, KeyboardBios& keyboard, const Clock& clock, const HostHooks& hooks,
      Unmodelled& unmodelled, const MachineOptions& options);
  ~Dos();
  void call21(Registers& regs);
  void call29(Registers& regs);
  void callDC(Registers& regs);
  // CTRL+C or STOP: runs interrupt 23h through its vector. A vector still on MS-DOS's own
  // handler ends the program (throws ProgramTerminated); a handler that is a far return or an
  // interrupt return gives control back at once. Code of any other kind cannot run here; it is
  // taken as a handler that returns, so the program goes on.
  void raise_break();
  uint16_t psp_segment() const;
  void end_program();
  int open_files() const;  // handles currently open (tests check that loads close theirs)
  // What the program wrote to standard output and error while no output hook was set.
  std::string take_output();

 private:
  struct State;
  void output(std::string_view text);
  void write_handle(Registers& regs);
  void read_handle(Registers& regs);
  void open(Registers& regs);
  void console_input(Registers& regs, uint8_t function);
  void memory_call(Registers& regs);

  Memory& memory_;
  KeyboardBios& keyboard_;
  const Clock& clock_;
  const HostHooks& hooks_;
  Unmodelled& unmodelled_;
  std::unique_ptr<State> state_;
};

}  // namespace zav::machine
