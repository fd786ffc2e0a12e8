#include "pc98/graphics_screen.h"

#include <span>
#include <vector>

#include "base/bios_calls.h"
#include "base/hardware.h"
#include "machine/bus.h"
#include "pc98/palette.h"

namespace zav {

namespace {

constexpr uint8_t display_area_640x400_colour = 0xC0;  // CH: 400 lines, colour, page 0
constexpr uint8_t second_mode_crt = 0x41;

}  // namespace

void graphics_start(Pc98& pc98) {
  auto& m = pc98.bus;
  m.out(hw::mode_register_2, second_mode_crt);
  pc98.palette_tone = 0;  // every colour black while the screen is prepared
  apply_palette(pc98);
  m.out(hw::display_page, 0);
  m.out(hw::drawing_page, 0);
  show_graphics(pc98);
  set_display_area(pc98);
  clear_graphics_page(pc98);
  reset_palette(pc98);
}

// Clears whichever page port A6h selects now; the page registers and the palette stay.
void graphics_stop(Pc98& pc98) {
  hide_graphics(pc98);
  set_display_area(pc98);
  clear_graphics_page(pc98);
}

void show_graphics(Pc98& pc98) { bios::graphics_on(pc98.bus); }

void hide_graphics(Pc98& pc98) { bios::graphics_off(pc98.bus); }

void set_display_area(Pc98& pc98) {
  bios::set_display_area(pc98.bus, display_area_640x400_colour);
  pc98.page_geometry = PageGeometry{};
  pc98.graphics_clip = GraphicsClip{};
}

// One pass over the blue window with the charger in tile-write mode stores the zero tiles into
// all four planes at once.
void clear_graphics_page(Pc98& pc98) {
  auto& m = pc98.bus;
  hw::switch_charger_on(m, hw::charger_tile_mode(hw::all_plane_bits), hw::same_tiles(0x00),
                        hw::ChargerMasking::mode);
  const PageGeometry& geometry = pc98.page_geometry;
  m.fill(geometry.plane_segment, 0, 0, static_cast<std::size_t>(geometry.plane_words) * 2);
  m.out(hw::charger_mode, hw::charger_off);
}

// The two pages share their addresses, so each plane goes through one buffer in main memory,
// with the drawing page switched between the read and the write. The buffer is one plane
// long and serves all four.
int16_t copy_page(Pc98& pc98, uint16_t page) {
  auto& m = pc98.bus;
  const uint8_t destination = page & 1;
  const uint8_t source = static_cast<uint8_t>(1 - destination);
  const std::size_t plane_bytes = static_cast<std::size_t>(pc98.page_geometry.plane_words) * 2;
  const int32_t block = temp_alloc(m, pc98.arena, static_cast<uint16_t>(plane_bytes));
  if (block < 0) return 0;
  const auto buffer = static_cast<uint16_t>(block);
  std::vector<uint8_t> words(plane_bytes);
  for (uint16_t plane : hw::plane_segments) {
    m.out(hw::drawing_page, source);
    m.read_block(plane, 0, words);
    m.write_block(buffer, 0, words);
    m.out(hw::drawing_page, destination);
    m.read_block(buffer, 0, words);
    m.write_block(plane, 0, words);
  }
  temp_release(pc98.arena, buffer);
  return 1;
}

}  // namespace zav
