// The program's PC-98 services: the state they keep for the whole run and the machine they
// work on. One Pc98 per run; every service takes it first.
#pragma once

#include <array>
#include <cstdint>

#include "base/memory_blocks.h"
#include "base/runtime.h"
#include "machine/bus.h"

namespace zav {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
using Palette16 = std::array<Rgb, 16>;

struct PageGeometry {
  uint16_t plane_segment = 0xA800;
  uint16_t plane_words = 16000;
};

struct GraphicsClip {
  int16_t clip_top = 0;
  int16_t clip_bottom_offset = 399;
  uint16_t clip_top_segment = 0xA800;
};

struct StickState {
  uint16_t stick1 = 0;
  uint16_t stick2 = 0;
};

struct JoystickSetup {
  uint16_t use_sound_board = 0;
  uint16_t board_port = 0;
};

struct TextScreenSave {
  uint8_t place = 0;  // 0 nothing saved, 1 conventional block, 2 expanded memory
  uint16_t storage = 0;
  uint8_t function_key_line = 0;
  uint16_t cursor_line = 0;
  uint16_t cursor_column = 0;
};

struct GraphicsBackup {
  uint16_t handle = 0;
  uint16_t page_mask = 0;
};

struct Pc98 {
  // The image segment as the C runtime's start found it, or asked for here.
  Pc98(machine::Bus& b, uint16_t image) : bus(b), image_segment(image) {}
  explicit Pc98(machine::Bus& b) : Pc98(b, find_program_image(b)) {}

  machine::Bus& bus;
  uint16_t image_segment;  // the program's own image, 10h paragraphs above its prefix
  MemoryArena arena;
  Palette16 current_palette{};  // CurrentPalette, red/green/blue bytes
  int16_t palette_tone = 100;   // PaletteTone
  PageGeometry page_geometry;
  GraphicsClip graphics_clip;
  StickState sticks;
  JoystickSetup joystick;
  TextScreenSave text_save;
  GraphicsBackup graphics_backup;
  // "30BIOS_EXIST=0": its last character holds the line BIOS flags once detected.
  std::array<char, 15> line_bios_text{'3', '0', 'B', 'I', 'O', 'S', '_', 'E',
                                      'X', 'I', 'S', 'T', '=', '0', '\0'};
};

}  // namespace zav
