/*
 * Answers a program's DOS interrupts by reading its registers and writing the results back to
 * registers and machine memory. The constructor builds the files, memory blocks and console behind
 * state_, then lays the kernel's code bytes, the vectors and the program's prefix into low memory.
 * call21 picks a case by AH and hands the longer calls to private helpers, which report through
 * succeed and fail. Text written by 21h calls leaves through output, while call29 and callDC draw
 * on the console instead. end_program copies the vectors kept in the prefix back to the vector
 * table.
 */
#include "machine/firmware/dos.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "machine/firmware/dos_console.h"
#include "machine/firmware/dos_errors.h"
#include "machine/firmware/dos_files.h"
#include "machine/firmware/dos_memory.h"

namespace zav::machine {
namespace {

// 22h, 23h and 24h have to stay consecutive, because the constructor and end_program walk them as
// terminate_vector + i for i from 0 to 2.
constexpr uint8_t terminate_vector = 0x22;
constexpr uint8_t break_vector = 0x23;
constexpr uint8_t critical_error_vector = 0x24;
constexpr uint8_t dos_vector = 0x21;
constexpr uint8_t fast_console_vector = 0x29;
constexpr uint8_t console_vector = 0xDC;

// The kernel's few code bytes that vectors point at.
constexpr uint16_t service_entry = 0x0000;    // IRET: the entry of 21h, 29h and DCh
constexpr uint16_t terminate_entry = 0x0020;  // where an ended program goes
constexpr uint16_t critical_entry = 0x0030;   // the default critical error handler: "fail"

// Where the prefix keeps the vectors of 22h, 23h and 24h, four bytes each.
constexpr uint16_t prefix_vectors = 0x000A;
constexpr uint16_t prefix_memory_top = 0x0002;
constexpr uint16_t prefix_command_tail = 0x0080;

constexpr uint8_t interrupt_return = 0xCF;
constexpr uint16_t standard_error = 2;
constexpr uint16_t printer = 4;
constexpr std::size_t max_string = 0xFFFF;  // a "$" string runs at most to its segment's end

// A vector takes four bytes in segment 0, the offset word first and the segment word two bytes on:
// 21h has its offset at 0084h and its segment at 0086h. The highest number, FFh, gives 03FCh, so
// the result fits 16 bits.
uint16_t vector_address(uint8_t number) { return static_cast<uint16_t>(number * 4); }

void fail(Registers& regs, uint16_t error) {
  regs.carry = true;
  regs.ax = error;
}

// Overwrites AX in every case, so a call that has nothing to return passes regs.ax to clear carry
// and leave AX as it was.
void succeed(Registers& regs, uint16_t ax) {
  regs.carry = false;
  regs.ax = ax;
}

}  // namespace

struct Dos::State {
  State(Memory& machine_memory, const MachineOptions& options, uint16_t memory_end)
      : files(options.drive_a, options.drive_a_files),
        memory(program_prefix_segment, free_memory_segment, memory_end),
        console(machine_memory) {}
  DosFiles files;
  DosMemory memory;
  DosConsole console;
  std::string output;
};

Dos::Dos(Memory& memory, KeyboardBios& keyboard, const Clock& clock, const HostHooks& hooks,
         Unmodelled& unmodelled, const MachineOptions& options)
    : memory_(memory), keyboard_(keyboard), clock_(clock), hooks_(hooks), unmodelled_(unmodelled) {
  // One KB is 64 paragraphs of 16 bytes: dos_kb = 512 gives 1000h + 8000h = 9000h. The sum is made
  // in 64 bits so that a large option is held at A000h, reached from 576 KB on, instead of
  // wrapping when it is cut to 16 bits.
  const uint64_t end = free_memory_segment + uint64_t{options.dos_kb} * 64;
  state_ = std::make_unique<State>(
      memory_, options, static_cast<uint16_t>(std::min<uint64_t>(end, memory_top_segment)));

  // The kernel's code bytes.
  memory_.write8(kernel_segment, service_entry, interrupt_return);
  constexpr std::array<uint8_t, 5> ends_program{0xB8, 0x00, 0x4C, 0xCD, 0x21};  // AX=4C00h, INT 21h
  memory_.write_block(kernel_segment, break_handler_offset, ends_program);
  memory_.write_block(kernel_segment, terminate_entry, ends_program);
  constexpr std::array<uint8_t, 3> fails_call{0xB0, 0x03, interrupt_return};  // AL=3, IRET
  memory_.write_block(kernel_segment, critical_entry, fails_call);

  // Points a vector at an offset in the kernel segment. The table must be filled before the prefix
  // is written below, since the prefix copies 22h to 24h out of it; the other way round,
  // end_program would put back whatever the table held before.
  const auto set = [&](uint8_t number, uint16_t offset) {
    memory_.write16(0, vector_address(number), offset);
    memory_.write16(0, static_cast<uint16_t>(vector_address(number) + 2), kernel_segment);
  };
  set(dos_vector, service_entry);
  set(fast_console_vector, service_entry);
  set(console_vector, service_entry);
  set(terminate_vector, terminate_entry);
  set(break_vector, break_handler_offset);
  set(critical_error_vector, critical_entry);

  // The program's prefix: INT 20h at its start, the top of its memory, the three vectors that
  // DOS puts back when the program ends, and an empty command tail.
  const uint16_t psp = program_prefix_segment;
  memory_.write16(psp, 0x0000, 0x20CD);
  memory_.write16(psp, prefix_memory_top, free_memory_segment);
  for (uint8_t i = 0; i < 3; ++i) {
    const auto number = static_cast<uint8_t>(terminate_vector + i);
    const auto at = static_cast<uint16_t>(prefix_vectors + i * 4);
    memory_.write16(psp, at, memory_.read16(0, vector_address(number)));
    memory_.write16(psp, static_cast<uint16_t>(at + 2),
                     memory_.read16(0, static_cast<uint16_t>(vector_address(number) + 2)));
  }
  memory_.write8(psp, prefix_command_tail, 0);
  memory_.write8(psp, prefix_command_tail + 1, '\r');
}

Dos::~Dos() = default;

uint16_t Dos::psp_segment() const { return program_prefix_segment; }

int Dos::open_files() const { return state_->files.open_count(); }

std::string Dos::take_output() { return std::exchange(state_->output, {}); }

// The hook is looked up on each call: text written before a host sets one stays in state_ until
// take_output fetches it. The view points at a caller's local buffer and is valid only during the
// call.
void Dos::output(std::string_view text) {
  if (hooks_.output) {
    hooks_.output(text);
  } else {
    state_->output.append(text);
  }
}

// Reads the three vectors from the prefix in machine memory, not from a host copy, so values the
// program changed there are the ones put back. Open handles and memory blocks are left as they
// are.
void Dos::end_program() {
  for (uint8_t i = 0; i < 3; ++i) {
    const auto number = static_cast<uint8_t>(terminate_vector + i);
    const auto at = static_cast<uint16_t>(prefix_vectors + i * 4);
    memory_.write16(0, vector_address(number), memory_.read16(program_prefix_segment, at));
    memory_.write16(0, static_cast<uint16_t>(vector_address(number) + 2),
                     memory_.read16(program_prefix_segment, static_cast<uint16_t>(at + 2)));
  }
}

void Dos::raise_break() {
  const uint16_t at = vector_address(break_vector);
  const uint16_t offset = memory_.read16(0, at);
  const uint16_t segment = memory_.read16(0, static_cast<uint16_t>(at + 2));
  // Both words must match. The comparison is by segment and offset, not by the address they form:
  // 0101:0000 is the same byte as 0100:0010 but counts as the program's own handler.
  if (segment == kernel_segment && offset == break_handler_offset) {
    throw ProgramTerminated{break_exit_status};
  }
  // The program's own handler. Only a far return (carry clear) or an interrupt return can be
  // run here; either hands control back and DOS resumes the program where the break found it,
  // and any other handler is taken as one that returns too.
}

void Dos::call29(Registers& regs) { state_->console.put(regs.al()); }

void Dos::callDC(Registers& regs) {
  if (regs.cl() != 0x10) return;
  switch (regs.ah()) {
    case 0x00: state_->console.put(regs.dl()); break;            // one character
    case 0x03: state_->console.set_cursor(regs.dh(), regs.dl()); break;  // cursor position
    default: unmodelled_.note(Gap::call(console_vector, regs.ah(), regs.cl())); break;
  }
}

void Dos::call21(Registers& regs) {
  switch (regs.ah()) {
    case write_char: {
      const char c = static_cast<char>(regs.dl());
      output(std::string_view(&c, 1));
      regs.set_al(regs.dl());
      return;
    }
    case write_string: {
      std::string text;
      for (std::size_t i = 0; i < max_string; ++i) {
        // The cast wraps the offset within the segment, so DX = FFFEh reads FFFEh, FFFFh and then
        // 0000h. The loop's limit ends a string that has no '$'.
        const uint8_t c = memory_.read8(regs.ds, static_cast<uint16_t>(regs.dx + i));
        if (c == '$') break;
        text.push_back(static_cast<char>(c));
      }
      output(text);
      regs.set_al('$');
      return;
    }
    case read_char_echo:
    case direct_console:
    case read_char_raw:
    case read_char:
    case input_status: console_input(regs, regs.ah()); return;
    case flush_and_read: {
      keyboard_.flush();
      const uint8_t then = regs.al();
      if (then == read_char_echo || then == direct_console || then == read_char_raw ||
          then == read_char) {
        console_input(regs, then);
      } else if (then == 0x0A) {
        fail(regs, dos_error::invalid_function);  // buffered line input would have to wait
      } else {
        regs.set_al(0);
      }
      return;
    }
    case set_vector:
      memory_.write16(0, vector_address(regs.al()), regs.dx);
      memory_.write16(0, static_cast<uint16_t>(vector_address(regs.al()) + 2), regs.ds);
      return;
    case get_vector:
      regs.bx = memory_.read16(0, vector_address(regs.al()));
      regs.es = memory_.read16(0, static_cast<uint16_t>(vector_address(regs.al()) + 2));
      return;
    case get_date: {
      const CalendarTime now = clock_.calendar();
      regs.cx = static_cast<uint16_t>(now.year);
      regs.set_dh(static_cast<uint8_t>(now.month));
      regs.set_dl(static_cast<uint8_t>(now.day));
      regs.set_al(static_cast<uint8_t>(now.day_of_week()));
      return;
    }
    case get_time: {
      const CalendarTime now = clock_.calendar();
      regs.set_ch(static_cast<uint8_t>(now.hour));
      regs.set_cl(static_cast<uint8_t>(now.minute));
      regs.set_dh(static_cast<uint8_t>(now.second));
      regs.set_dl(static_cast<uint8_t>(clock_.hundredths()));
      return;
    }
    case open_file: open(regs); return;
    case close_file: {
      // Asked before closing, because a closed slot no longer counts as a file and the hook would
      // miss the event.
      const bool file = state_->files.is_file(regs.bx);
      const DosResult r = state_->files.close(regs.bx);
      if (file && hooks_.dos_file) {
        hooks_.dos_file({DosFileEvent::Kind::close, {}, regs.bx, r.ok, 0, 0, 0, 0});
      }
      r.ok ? succeed(regs, regs.ax) : fail(regs, r.value);
      return;
    }
    case read_file: read_handle(regs); return;
    case write_file: write_handle(regs); return;
    case allocate_memory:
    case free_memory:
    case resize_memory: memory_call(regs); return;
    case get_psp: regs.bx = psp_segment(); return;
    default:
      unmodelled_.note(Gap::call(dos_vector, regs.ah()));
      fail(regs, dos_error::invalid_function);
      return;
  }
}

// The status call only peeks, so the key stays for a later read; the input functions take it out
// of the buffer. The function is an argument because call 0Ch brings it in AL, not AH.
void Dos::console_input(Registers& regs, uint8_t function) {
  uint16_t key = 0;
  if (function == input_status) {
    regs.set_al(keyboard_.peek(key) ? 0xFF : 0x00);
    return;
  }
  // DL = FFh turns function 06h into input, so this function cannot print the character FFh.
  if (function == direct_console && regs.dl() != 0xFF) {
    const char c = static_cast<char>(regs.dl());
    output(std::string_view(&c, 1));
    regs.set_al(regs.dl());
    return;
  }
  if (!keyboard_.pop(key)) {
    if (function == direct_console) {
      regs.set_al(0);  // nothing waiting
    } else {
      fail(regs, dos_error::invalid_function);  // would wait for a key: nothing here can
    }
    return;
  }
  const auto c = static_cast<uint8_t>(key);
  if (function == read_char_echo) {
    const char echo = static_cast<char>(c);
    output(std::string_view(&echo, 1));
  }
  regs.set_al(c);
}

void Dos::open(Registers& regs) {
  std::string path;
  // One character more than a path may have: a name without its NUL there is refused.
  for (std::size_t i = 0; i <= DosFiles::max_path; ++i) {
    const uint8_t c = memory_.read8(regs.ds, static_cast<uint16_t>(regs.dx + i));
    if (c == 0) break;
    path.push_back(static_cast<char>(c));
  }
  const DosResult r = state_->files.open(path, regs.al());
  // Failed opens are reported too, with the name and the error; the size is asked only when the
  // open gave a valid handle.
  if (hooks_.dos_file) {
    DosFileEvent event{DosFileEvent::Kind::open, path, 0, r.ok, 0, 0, 0, 0};
    if (r.ok) {
      event.handle = r.value;
      event.size = state_->files.size(r.value);
    } else {
      event.error = r.value;
    }
    hooks_.dos_file(event);
  }
  r.ok ? succeed(regs, r.value) : fail(regs, r.value);
}

void Dos::read_handle(Registers& regs) {
  DosFiles& files = state_->files;
  if (!files.is_device(regs.bx) && !files.is_file(regs.bx)) {
    fail(regs, dos_error::invalid_handle);
    return;
  }
  const auto report = [&](std::size_t asked, const DosResult& r) {
    if (!files.is_file(regs.bx) || !hooks_.dos_file) return;
    hooks_.dos_file({DosFileEvent::Kind::read, {}, regs.bx, r.ok,
                               r.ok ? uint16_t{0} : r.value, static_cast<uint32_t>(asked),
                               r.ok ? r.value : 0u, 0});
  };
  std::vector<uint8_t> buffer(regs.cx);
  // The data goes to a host buffer first, and only the bytes really read are copied to DS:DX: if
  // CX = 512 and the read yields 100, AX becomes 100 and the other 412 bytes in memory stay
  // untouched. A device read yields 0 bytes, which a program sees as the end of the input.
  const DosResult r = files.read(regs.bx, buffer);
  report(buffer.size(), r);
  if (!r.ok) {
    fail(regs, r.value);
    return;
  }
  memory_.write_block(regs.ds, regs.dx, std::span<const uint8_t>(buffer).first(r.value));
  succeed(regs, r.value);
}

void Dos::write_handle(Registers& regs) {
  const uint16_t handle = regs.bx;
  DosFiles& files = state_->files;
  if (files.is_file(handle)) {
    fail(regs, dos_error::access_denied);  // opened for reading only
    return;
  }
  if (!files.is_device(handle)) {
    fail(regs, dos_error::invalid_handle);
    return;
  }
  std::vector<uint8_t> bytes(regs.cx);
  memory_.read_block(regs.ds, regs.dx, bytes);
  // Handles 3 and 4 skip the output yet still succeed with the full count, so a program writing to
  // them sees no error.
  if (handle <= standard_error) {
    output(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  static_assert(printer + 1 == DosFiles::first_file_handle);  // AUX and PRN take and drop
  succeed(regs, static_cast<uint16_t>(bytes.size()));
}

void Dos::memory_call(Registers& regs) {
  DosMemory& memory = state_->memory;
  switch (regs.ah()) {
    case allocate_memory: {
      uint16_t segment = 0;
      uint16_t largest = 0;
      // BX is the size wanted in paragraphs on the way in and, after a failure, the largest block
      // on the way out. A program can thus ask for FFFFh, which cannot fit below A000h, and use
      // the BX it gets for a second call.
      if (memory.allocate(regs.bx, segment, largest)) {
        succeed(regs, segment);
      } else {
        fail(regs, dos_error::insufficient_memory);
        regs.bx = largest;
      }
      return;
    }
    case free_memory:
      if (memory.free(regs.es)) {
        succeed(regs, regs.ax);
      } else {
        fail(regs, dos_error::invalid_block);
      }
      return;
    // Only function 4Ah gets here, since call21 sends no others besides the two above. BX changes
    // just for a lack of memory; any other error leaves it as it was.
    default: {
      uint16_t largest = 0;
      const uint16_t error = memory.resize(regs.es, regs.bx, largest);
      if (error == 0) {
        succeed(regs, regs.ax);
      } else {
        fail(regs, error);
        if (error == dos_error::insufficient_memory) regs.bx = largest;
      }
      return;
    }
  }
}

}  // namespace zav::machine
