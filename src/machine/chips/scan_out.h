// Scan-out: the page on show, through the palette, as a 640 x 400 picture of 0x00RRGGBB
// pixels. 16-colour mode shows colour B + 2R + 4G + 8I through the analogue levels (level x 17
// per channel); 8-colour mode shows B + 2R + 4G through the digital registers (each channel off
// or full), the intensity plane not shown. A display that is switched off shows black.
// Not modelled: the text layer over the graphics, the border, and the CRT's own timing (one
// picture of the page as it stands).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/chips/graphics_vram.h"
#include "machine/chips/palette_registers.h"

namespace zav::machine {

inline constexpr int scan_out_width = 640;
inline constexpr int scan_out_height = 400;

// The sixteen colours the palette shows now, 0x00RRGGBB.
std::array<uint32_t, 16> displayed_colours(const PaletteRegisters& palette);

// pixels.size() must be at least 640 * 400; nothing past that is written.
void scan_out(const GraphicsVram& vram, const PaletteRegisters& palette, bool display_on,
              std::span<uint32_t> pixels);

// The scan-out kept from one time to the next: the plane bytes of the page on show as last
// looked at, so that each update finds the lines whose bytes changed, or that show a colour that
// changed (all of them after a change of the display's switch). Each
// line carries the number of the update that last changed it. Lines are converted to pixels
// where they are wanted, straight into the buffer that shows them: a buffer that is filled now
// and then gets only the lines it lacks, each converted once, with no picture in between to copy
// from.
class ScanOut {
 public:
  ScanOut();
  // Brings the kept planes up to date with the page on show; gives how many lines changed.
  int update(const GraphicsVram& vram, const PaletteRegisters& palette, bool display_on);
  // The whole picture as of the last update (converted here, where it lacks lines).
  std::span<const uint32_t> picture() const;
  // Per line: the update that last changed it, counted from 1.
  std::span<const uint64_t> line_versions() const { return versions_; }
  // Converts into pixels (at least 640 * 400) the lines that are newer than held (one per line)
  // says pixels holds, and updates held; held all 0 converts everything.
  void copy_to(std::span<uint32_t> pixels, std::span<uint64_t> held) const;

 private:
  std::vector<uint8_t> planes_;  // per line, its four planes' bytes as looked at last
  std::vector<uint64_t> versions_;
  std::array<uint32_t, 16> colours_{};
  bool display_on_ = false;
  uint64_t updates_ = 0;
  mutable std::vector<uint32_t> picture_;       // for picture()
  mutable std::vector<uint64_t> picture_held_;  // its lines' versions
};

}  // namespace zav::machine
