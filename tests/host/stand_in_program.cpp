/*
 * Draws with two pages: a frame goes into the page chosen through port 0xA6 while the other stays
 * on show through port 0xA4, and the two swap after the retrace wait. ESC and the frame limit both
 * end the loop, and both lead through the same display-off step.
 */
#include "stand_in_program.h"

#include "machine/machine.h"

namespace zav::host::testing {

namespace {

constexpr uint16_t planes[] = {0xA800, 0xB000, 0xB800, 0xE000};

void bios_graphics(machine::Machine& m, bool on) {
  machine::Registers regs;
  regs.set_ah(on ? 0x40 : 0x41);
  m.interrupt(0x18, regs);
}

void wait_retrace(machine::Machine& m) {
  // Leaves a blank already under way, so that the second loop ends at the start of a new one;
  // otherwise two quick frames could swap within one blank.
  while ((m.in(0xA0) & 0x20) != 0) {
  }
  while ((m.in(0xA0) & 0x20) == 0) {
  }
}

bool esc_held(machine::Machine& m) { return (m.read8(0x0000, 0x052A) & 0x01) != 0; }

}  // namespace

int StandInProgram::run(machine::Machine& m) {
  if (!graphics) return 0;
  // 16 colours; colour 0 black, colour 1 white.
  m.out(0x6A, 0x01);
  for (uint8_t colour = 0; colour < 2; ++colour) {
    const uint8_t level = colour == 0 ? 0 : 15;
    m.out(0xA8, colour);
    m.out(0xAC, level);
    m.out(0xAA, level);
    m.out(0xAE, level);
  }
  for (int page = 0; page < 2; ++page) {
    m.out(0xA6, static_cast<uint8_t>(page));
    for (uint16_t segment : planes) m.fill(segment, 0, 0, 32000);
  }
  m.out(0xA4, 0);
  bios_graphics(m, true);

  int shown = 0;
  for (int frame = 1; frame <= stop_after_frames && !esc_held(m); ++frame) {
    const int draw = 1 - shown;
    m.out(0xA6, static_cast<uint8_t>(draw));
    m.fill(0xA800, 0, 0, 32000);
    m.fill(0xA800, static_cast<uint16_t>((frame % 400) * 80), 0xFF, 80);
    if (wait_for_retrace) wait_retrace(m);
    m.out(0xA4, static_cast<uint8_t>(draw));
    shown = draw;
    frames_shown = frame;
    if (after_frame) after_frame(frame);
  }

  bios_graphics(m, false);
  shut_down = true;
  return 0;
}

}  // namespace zav::host::testing
