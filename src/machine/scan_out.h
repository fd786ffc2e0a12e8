// Scan-out: the page on show, through the palette, as a 640 x 400 picture of 0x00RRGGBB
// pixels. 16-colour mode shows colour B + 2R + 4G + 8I through the analogue levels (level x 17
// per channel); 8-colour mode shows B + 2R + 4G through the digital registers (each channel off
// or full), the intensity plane not shown. A display that is switched off shows black.
// Not modelled: the text layer over the graphics, the border, and the CRT's own timing (one
// picture of the page as it stands).
#pragma once

#include <cstdint>
#include <span>

#include "machine/graphics_vram.h"
#include "machine/palette_registers.h"

namespace zav::machine {

inline constexpr int scan_out_width = 640;
inline constexpr int scan_out_height = 400;

// The sixteen colours the palette shows now, 0x00RRGGBB.
std::array<uint32_t, 16> displayed_colours(const PaletteRegisters& palette);

// pixels.size() must be at least 640 * 400; nothing past that is written.
void scan_out(const GraphicsVram& vram, const PaletteRegisters& palette, bool display_on,
              std::span<uint32_t> pixels);

}  // namespace zav::machine
