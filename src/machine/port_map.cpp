// Every I/O port of the machine and the device behind it. A port with nothing behind it reads
// FFh and ignores writes; unless it is a board's that is not installed, the access is counted
// and named as one that the model does not cover. Every write is traced (when tracing is on)
// whether or not a device takes it, and an access to such a gap after it.
#include "machine/machine.h"

namespace zav::machine {
namespace port {

constexpr uint16_t text_gdc_status = 0x060;      // read: text display controller status
constexpr uint16_t mode_register_2 = 0x06A;      // write: colour mode (00h/01h) and other flags
constexpr uint16_t charger_mode = 0x07C;         // write: graphic charger mode
constexpr uint16_t charger_tile = 0x07E;         // write: graphic charger tiles B, R, G, I
constexpr uint16_t graphics_gdc_status = 0x0A0;  // read: graphics display controller status
constexpr uint16_t display_page = 0x0A4;         // write: page on show (bit 0)
constexpr uint16_t access_page = 0x0A6;          // write: page the plane windows reach (bit 0)
constexpr uint16_t palette_a8 = 0x0A8;           // write: palette number / digital colours 3, 7
constexpr uint16_t palette_aa = 0x0AA;           // write: green level / digital colours 1, 5
constexpr uint16_t palette_ac = 0x0AC;           // write: red level / digital colours 2, 6
constexpr uint16_t palette_ae = 0x0AE;           // write: blue level / digital colours 0, 4
constexpr uint16_t sound_index = 0x188;          // sound board: register select / status
constexpr uint16_t sound_data = 0x18A;           // sound board: register data
// The joystick board: its base port (E3E0h, E5E0h or E7E0h) and base + 2, when installed.

// Where a joystick board may sit: with none there, these ports are empty as on the hardware.
bool joystick_board_slot(uint16_t number) {
  const uint16_t base = number & ~uint16_t{2};
  return base == 0xE3E0 || base == 0xE5E0 || base == 0xE7E0;
}

}  // namespace port

uint8_t Machine::in(uint16_t number) {
  switch (number) {
    case port::text_gdc_status: {
      bool began = false;
      return display_.read_status(DisplayController::StatusPort::text, began);
    }
    case port::graphics_gdc_status: {
      bool began = false;
      const uint8_t status = display_.read_status(DisplayController::StatusPort::graphics, began);
      if (began && hooks_.retrace) hooks_.retrace();
      return status;
    }
    case port::sound_index:
    case port::sound_data:
      if (sound_) return sound_->read(number);
      break;
    default:
      if (joystick_ && joystick_->decodes(number)) return joystick_->read(number);
      if (!port::joystick_board_slot(number)) note_unmodelled(Gap::port_read(number));
      break;
  }
  return 0xFF;
}

// The charger's two ports first, with nothing else in the way (a pattern draw writes them
// fourteen times); recording and every other port out of line.
void Machine::out(uint16_t number, uint8_t value) {
  if (!tracing_ && number == port::charger_tile) {
    charger_.write_tile(value);
  } else if (!tracing_ && number == port::charger_mode) {
    charger_.write_mode(value);
  } else {
    out_to_device(number, value);
  }
}

void Machine::out_to_device(uint16_t number, uint8_t value) {
  record({TraceEvent::Kind::port_write, number, value, interrupt_flag_});
  switch (number) {
    case port::mode_register_2: palette_.write_mode(value); break;
    case port::charger_mode: charger_.write_mode(value); break;
    case port::charger_tile: charger_.write_tile(value); break;
    case port::display_page: set_display_page(value); break;
    case port::access_page: vram_.set_access_page(value); break;
    case port::palette_a8:
    case port::palette_aa:
    case port::palette_ac:
    case port::palette_ae: palette_.write(number, value); break;
    case port::sound_index:
    case port::sound_data:
      if (sound_) sound_->write(number, value);
      break;
    default:
      if (joystick_ && joystick_->decodes(number)) {
        joystick_->write(number, value);
      } else if (!port::joystick_board_slot(number)) {
        note_unmodelled(Gap::port_write(number));
      }
      break;
  }
}

}  // namespace zav::machine
