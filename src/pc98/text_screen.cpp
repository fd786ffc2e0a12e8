#include "pc98/text_screen.h"

#include <span>
#include <vector>

#include "base/bios_calls.h"
#include "base/dos_calls.h"
#include "base/hardware.h"
#include "machine/bus.h"
#include "pc98/console.h"
#include "pc98/expanded_memory.h"

namespace zav {

namespace {

constexpr uint8_t place_none = 0;
constexpr uint8_t place_block = 1;
constexpr uint8_t place_expanded = 2;
constexpr uint32_t text_vram_bytes = 16384;  // codes, then attributes
constexpr uint16_t text_vram_paragraphs = 0x400;

// Which of the two 30-line text extensions answered.
constexpr uint8_t line_bios_first_kind = 0x80;
constexpr uint8_t line_bios_second_kind = 0x02;
constexpr uint8_t line_bios_second_kind_ah7 = 0x04;
constexpr uint8_t line_bios_reported = 0x87;
constexpr uint16_t second_kind_signature = 0x5454;
constexpr uint16_t first_kind_probe = 0xC0A3;    // BX of the CRT mode call
constexpr uint8_t first_kind_answers = 0x40;     // AL bit 6 of its answer
constexpr uint16_t second_kind_probe = 0x1800;   // answers AX = BX
constexpr uint16_t second_kind_query = 0x1810;   // answers AH bit 7
// The screen taken and given back, to each kind in its own words.
constexpr uint16_t first_kind_taken = 0xFF01, first_kind_given_back = 0xFF02;
constexpr uint16_t second_kind_taken = 0x180A, second_kind_given_back = 0x180B;
constexpr std::size_t line_bios_flags_index = 13;  // the last character of "30BIOS_EXIST=0"

void copy_memory(machine::Bus& m, uint16_t from, uint16_t to, uint32_t bytes) {
  std::vector<uint8_t> buffer(bytes);
  m.read_block(from, 0, buffer);
  m.write_block(to, 0, buffer);
}

// Tells an installed 30-line extension that the screen is being taken (first form) or given
// back (second form). What it does then is its own affair; the answer is not looked at.
void notify_line_bios(Pc98& pc98, uint16_t first_kind_ax, uint16_t second_kind_ax) {
  const uint8_t flags = detect_line_bios(pc98);
  if ((flags & line_bios_first_kind) != 0) {
    bios::call(pc98.bus, first_kind_ax, 0);
  } else if ((flags & line_bios_second_kind_ah7) != 0) {
    bios::call(pc98.bus, second_kind_ax, second_kind_signature);
  }
}

}  // namespace

uint16_t save_text_screen(Pc98& pc98, uint16_t conventional_allowed) {
  TextScreenSave& save = pc98.text_save;
  if (save.place != place_none) return 0;  // the copy already held stays
  auto& m = pc98.bus;

  if (ems_present(pc98)) {
    const uint16_t handle = ems_allocate(pc98, text_vram_bytes);
    if (handle != 0) {
      save.storage = handle;
      if (ems_write(pc98, text_vram_bytes, hw::text_vram, 0, 0, handle) == 0) {
        save.place = place_expanded;
      } else {
        ems_free(pc98, handle);
      }
    }
  }
  if (save.place == place_none) {
    if (conventional_allowed == 0) return 0;
    const uint16_t block = block_alloc_paragraphs(m, pc98.arena, text_vram_paragraphs);
    if (block == 0) return 0;
    save.storage = block;
    copy_memory(m, hw::text_vram, block, text_vram_bytes);
    save.place = place_block;
  }

  save.function_key_line = m.read8(0, hw::console_function_keys);
  save.cursor_column = m.read8(0, hw::console_cursor_column);
  save.cursor_line = m.read8(0, hw::console_cursor_line);
  notify_line_bios(pc98, first_kind_taken, second_kind_taken);
  return 1;
}

// The console state goes back before the text memory, so that what the console draws for the
// function-key line is overwritten by the saved screen.
uint16_t restore_text_screen(Pc98& pc98) {
  TextScreenSave& save = pc98.text_save;
  if (save.place == place_none) return 0;
  auto& m = pc98.bus;

  notify_line_bios(pc98, first_kind_given_back, second_kind_given_back);
  if (save.function_key_line != 0) {
    show_function_keys(pc98);
  } else {
    hide_function_keys(pc98);
  }
  show_console_cursor(pc98);
  dos::set_console_cursor(m, static_cast<uint8_t>(save.cursor_line),
                          static_cast<uint8_t>(save.cursor_column));

  if (save.place == place_expanded) {
    // A move that fails keeps the copy and its handle: nothing is lost.
    if (ems_read(pc98, text_vram_bytes, hw::text_vram, 0, 0, save.storage) != 0) return 0;
    ems_free(pc98, save.storage);
  } else {
    copy_memory(m, save.storage, hw::text_vram, text_vram_bytes);
    block_free(m, pc98.arena, save.storage);
  }
  save.place = place_none;
  return 1;
}

uint8_t detect_line_bios(Pc98& pc98) {
  auto& m = pc98.bus;
  uint8_t flags = '0';

  // The first kind's probe hands the BIOS the text at ES:DI.
  const auto& text = pc98.line_bios_text;
  m.write_block(pc98.image_segment, hw::line_bios_text_offset,
                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const uint8_t mode = bios::sense_crt_mode(m, first_kind_probe, pc98.image_segment,
                                            hw::line_bios_text_offset);
  if ((mode & first_kind_answers) != 0) flags |= line_bios_first_kind;

  const machine::Registers probe = bios::call(m, second_kind_probe, second_kind_signature);
  if (probe.ax == probe.bx) {
    const machine::Registers answer = bios::call(m, second_kind_query, second_kind_signature);
    flags |= line_bios_second_kind;
    if ((answer.ah() & 0x80) != 0) flags |= line_bios_second_kind_ah7;
  }

  pc98.line_bios_text[line_bios_flags_index] = static_cast<char>(flags);
  return flags & line_bios_reported;
}

}  // namespace zav
