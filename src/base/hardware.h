// The ports, interrupts and fixed addresses that the program reaches, by their names on the
// PC-9801, the graphic charger's modes, and the places in the program's own image that the
// firmware finds by far address.
#pragma once

#include <array>
#include <cstdint>

#include "machine/bus.h"

namespace zav::hw {

// Graphics: palette, page registers, graphic charger, display controller status.
constexpr uint16_t mode_register_2 = 0x6A;
constexpr uint16_t charger_mode = 0x7C;
constexpr uint16_t charger_tile = 0x7E;
constexpr uint16_t gdc_status = 0xA0;
constexpr uint16_t display_page = 0xA4;
constexpr uint16_t drawing_page = 0xA6;
constexpr uint16_t palette_number = 0xA8;  // 8-colour mode: colours 3/7
constexpr uint16_t palette_green = 0xAA;   // 8-colour mode: colours 1/5
constexpr uint16_t palette_red = 0xAC;     // 8-colour mode: colours 2/6
constexpr uint16_t palette_blue = 0xAE;    // 8-colour mode: colours 0/4

constexpr uint8_t gdc_vertical_retrace = 0x20;

// Graphic charger modes: bit 7 on, bit 6 read-modify-write (clear: tile mode), bits 0-3 leave
// the blue, red, green, intensity plane out. The modes below name the planes that take part.
constexpr uint8_t charger_off = 0x00;
constexpr uint8_t charger_on = 0x80;
constexpr uint8_t charger_read_modify_write = 0x40;
enum PlaneBits : uint8_t {
  blue_bit = 0x01,
  red_bit = 0x02,
  green_bit = 0x04,
  intensity_bit = 0x08,
  all_plane_bits = 0x0F,
};
// Tile mode: writes store the tiles, reads compare with them.
constexpr uint8_t charger_tile_mode(uint8_t planes) {
  return static_cast<uint8_t>(charger_on | (~planes & all_plane_bits));
}
// Read-modify-write: the bits set in the written byte take the tile's bits.
constexpr uint8_t charger_rmw_mode(uint8_t planes) {
  return static_cast<uint8_t>(charger_on | charger_read_modify_write | (~planes & all_plane_bits));
}

// One tile for each plane, blue, red, green, intensity.
using ChargerTiles = std::array<uint8_t, 4>;
constexpr ChargerTiles same_tiles(uint8_t tile) { return {tile, tile, tile, tile}; }
// FFh for each plane whose bit of the colour is set, 00h for the others.
constexpr ChargerTiles colour_tiles(uint8_t colour) {
  ChargerTiles tiles{};
  for (int plane = 0; plane < 4; ++plane) tiles[plane] = (colour >> plane) & 1 ? 0xFF : 0x00;
  return tiles;
}

// The same tile for the blue, red, green and intensity planes, in that order.
inline void write_tiles(machine::Bus& bus, uint8_t tile) {
  for (int plane = 0; plane < 4; ++plane) bus.out(charger_tile, tile);
}

// How far the interrupts are masked while the charger is switched on; afterwards they are as
// they were before.
enum class ChargerMasking : uint8_t { none, mode, mode_and_tiles };

// The charger on: the mode to port 7Ch, then the four tiles to port 7Eh.
inline void switch_charger_on(machine::Bus& bus, uint8_t mode, const ChargerTiles& tiles,
                              ChargerMasking masking) {
  const bool previous = masking != ChargerMasking::none ? bus.disable_interrupts() : false;
  bus.out(charger_mode, mode);
  if (masking == ChargerMasking::mode) bus.restore_interrupts(previous);
  for (const uint8_t tile : tiles) bus.out(charger_tile, tile);
  if (masking == ChargerMasking::mode_and_tiles) bus.restore_interrupts(previous);
}

// Sound board chip (register select / status, data) and the joystick boards' base ports.
constexpr uint16_t sound_select = 0x188;
constexpr uint16_t sound_data = 0x18A;
constexpr uint8_t sound_busy = 0x80;
constexpr uint16_t joystick_board_ports[] = {0xE3E0, 0xE5E0, 0xE7E0};

// Software interrupts.
constexpr uint8_t bios_int = 0x18;
constexpr uint8_t dos_int = 0x21;
constexpr uint8_t fast_console_int = 0x29;
constexpr uint8_t console_int = 0xDC;
constexpr uint8_t ems_int = 0x67;

// Plane windows and text video memory.
constexpr uint16_t blue_plane = 0xA800;
constexpr uint16_t red_plane = 0xB000;
constexpr uint16_t green_plane = 0xB800;
constexpr uint16_t intensity_plane = 0xE000;
constexpr uint16_t plane_segments[] = {blue_plane, red_plane, green_plane, intensity_plane};
constexpr uint16_t text_vram = 0xA000;

// BIOS and MS-DOS work bytes, at segment 0.
constexpr uint16_t bios_flag = 0x0500;
constexpr uint16_t key_state_table = 0x052A;
constexpr uint16_t ems_vector_segment = 0x019E;  // segment word of vector 67h
constexpr uint16_t console_cursor_line = 0x0710;
constexpr uint16_t console_function_keys = 0x0711;
constexpr uint16_t console_cursor_column = 0x071C;

// The program's image begins 10h paragraphs above its prefix, which MS-DOS function 62h names
// (the C runtime's start asks for it once). Its first bytes hold what the firmware reaches by
// far address:
//   0000h  the break handler, a single far return (CBh);
//   0010h  the 18-byte region record that the expanded memory move reads;
//   0030h  the text the 30-line extension probe hands the BIOS (15 bytes);
//   0040h  the path of the file to open (128 bytes: MS-DOS takes 127 characters and the NUL);
//   00C0h  the header of a pattern file as read (32 bytes);
//   00E0h  its palette block as read (48 bytes);
//   0110h  a line on its way to standard output (256 bytes at a time).
constexpr uint16_t image_paragraphs_above_prefix = 0x10;
constexpr uint16_t break_handler_offset = 0x0000;
constexpr uint16_t ems_move_record_offset = 0x0010;
constexpr uint16_t line_bios_text_offset = 0x0030;
constexpr uint16_t file_path_offset = 0x0040;
constexpr uint16_t file_path_bytes = 128;
constexpr uint16_t file_header_offset = 0x00C0;
constexpr uint16_t file_palette_offset = 0x00E0;
constexpr uint16_t output_line_offset = 0x0110;
constexpr uint16_t output_line_bytes = 256;

}  // namespace zav::hw
