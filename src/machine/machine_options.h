// What is installed in the machine. A test builds a machine in a line with the defaults (virtual
// clock, fixed start time, no drive A:, expanded memory present, no sound or joystick board).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "machine/clock.h"
#include "machine/drive/drive_files.h"

namespace zav::machine {

// Conventional memory that MS-DOS can leave free for a program, in KB: what lies between the
// program's image and the video memory at A000h.
inline constexpr uint32_t max_dos_kb = 576;
// LIM 4.0 counts expanded memory in 16 KB pages, at most 32 MB of them.
inline constexpr uint32_t ems_page_kb = 16;
inline constexpr uint16_t max_ems_pages = 2048;

struct MachineOptions {
  std::filesystem::path drive_a;  // host directory mounted as drive A:
  // Drive A:'s files held in memory, used where drive_a is empty; both empty = no files at all.
  std::vector<MemoryFile> drive_a_files;
  uint32_t dos_kb = max_dos_kb;   // conventional memory free for the program (KB), at most 576
  uint16_t ems_pages = 256;       // 16 KB pages of expanded memory; 0 = no manager installed
  bool sound_board = false;       // a sound board (AY-3-8910 style chip at 188h/18Ah)
  uint16_t joystick_board_port = 0;  // E3E0h, E5E0h or E7E0h; 0 = no joystick board
  ClockOptions clock{};
};

}  // namespace zav::machine
