// Loads arbitrary bytes as a pattern file through the machine's MS-DOS, then draws what was
// stored. Every input must end in a pattern count or one of the loader's codes, with the file
// closed, the temporary blocks given back and nothing written outside the model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/bus.h"
#include "machine/firmware/dos.h"
#include "machine/machine.h"
#include "patterns/bfnt_loader.h"
#include "patterns/block_fills.h"
#include "patterns/pattern_drawing.h"
#include "patterns/patterns.h"
#include "pc98/pc98.h"
#include "support/temp_folder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The folder mounted as drive A:, one per fuzzing process, removed at exit.
  static const zav::test::TempFolder drive;
  {
    std::ofstream out(drive.path() / "FUZZ.BFT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // One machine for the whole run (building one costs far more than a load): each input gets
  // fresh program records, and the arena's memory goes back to DOS afterwards.
  static zav::machine::Machine machine([] {
    zav::machine::MachineOptions options;
    options.drive_a = drive.path();
    return options;
  }());
  machine.out(0x7C, 0x00);
  zav::Pc98 pc98(machine);
  zav::Patterns patterns(pc98);

  const int16_t result = zav::load_pattern_file(patterns, "A:\\FUZZ.BFT");
  const uint16_t stored = patterns.table.next_index;
  if (result >= 0) {
    check(result == stored && result <= zav::pattern_table_size);
  } else {
    check(result == zav::bad_data || result == zav::out_of_memory ||
          result == zav::no_table_entry);
  }
  check(machine.dos().open_files() == 0);
  check(pc98.arena.temp_top == pc98.arena.arena_base);

  // Draw a few of the stored patterns where the input's last bytes say, masked and opaque.
  const uint16_t x = size >= 2 ? static_cast<uint16_t>(data[size - 1] | data[size - 2] << 8) : 0;
  const uint16_t y = size >= 3 ? data[size - 3] : 0;
  for (uint16_t index = 0; index < stored && index < 4; ++index) {
    zav::draw_pattern(patterns, x, y, index);
    zav::draw_pattern_opaque(patterns, static_cast<int16_t>(x), static_cast<int16_t>(y), index);
  }

  if (pc98.arena.arena_base != 0) {
    zav::machine::Registers regs;
    regs.ax = 0x4900;
    regs.es = pc98.arena.arena_base;
    machine.interrupt(0x21, regs);
    check(!regs.carry);
  }
  return 0;
}
