// MS-DOS: interrupt 21h (files on drive A:, memory, vectors, keyboard buffer, date and time,
// standard output), interrupt 29h (fast console output, with the NEC console's escape
// sequences), interrupt DCh (the NEC console's own functions) and the break interrupt 23h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/registers.h"

namespace zav::machine {

class Machine;

class Dos {
 public:
  explicit Dos(Machine& machine);
  ~Dos();
  void call21(Registers& regs);
  void call29(Registers& regs);
  void callDC(Registers& regs);
  // CTRL+C or STOP: runs interrupt 23h through its vector. A vector still on MS-DOS's own
  // handler ends the program (throws ProgramTerminated); a handler that is a far return or an
  // interrupt return gives control back at once.
  void raise_break();
  uint16_t psp_segment() const;
  void end_program();
  int open_files() const;  // handles currently open (tests check that loads close theirs)

 private:
  struct State;
  Machine& machine_;
  std::unique_ptr<State> state_;
};

}  // namespace zav::machine
