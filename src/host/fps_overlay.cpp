/*
 * Measures the frame rate over windows of at least a second and paints it as a small text box in
 * the picture's lower left corner. The timing step turns the frame count into a line of text and
 * says whether that line changed; drawing uses the stored text and changes no state of the
 * overlay. Box size and position come from the text length alone, so they can be worked out
 * without drawing.
 */
#include "host/fps_overlay.h"

#include <array>
#include <cstdio>

#include "host/screen.h"

namespace zav::host {

namespace {

// Glyphs of 5 x 7 dots, a row to a byte, bit 4 the leftmost dot; each dot is drawn as a
// square of `dot` picture pixels so that the text stays legible in a small preview window.
constexpr int glyph_width = 5;
constexpr int glyph_height = 7;
constexpr int dot = 2;
// One blank dot column separates the characters: (5 + 1) * 2 = 12 pixels from one to the next.
constexpr int advance = (glyph_width + 1) * dot;
constexpr int margin = 4;   // from the picture's edges
constexpr int padding = 3;  // around the text, inside the box

constexpr uint32_t text_colour = 0xFFFFFF;
constexpr uint32_t box_colour = 0x000000;

struct Glyph {
  char c;
  std::array<uint8_t, glyph_height> rows;
};

constexpr Glyph glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {':', {0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

const Glyph* find_glyph(char c) {
  for (const Glyph& g : glyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;  // a space, or anything without a glyph: left blank
}

}  // namespace

bool FpsOverlay::tick(Clock::time_point now) {
  const std::chrono::duration<double> elapsed = now - window_start_;
  if (elapsed.count() < 1.0) return false;
  // Divides by the time that really passed, not by one second: 90 frames in 1.5 seconds give 60.0.
  rate_ = static_cast<double>(frames_in_window_) / elapsed.count();
  window_start_ = now;
  frames_in_window_ = 0;
  char line[32];
  std::snprintf(line, sizeof line, "FPS: %.1f", *rate_);
  // Compared after rounding to one decimal, so a move from 59.96 to 60.04 reports no change,
  // though a new window has begun.
  if (text_ == line) return false;
  text_ = line;
  return true;
}

std::string FpsOverlay::text() const { return text_; }

OverlayBox fps_overlay_box(std::size_t characters) {
  // The gap after the last character is taken off again. "FPS: 60.0" has 9 characters: 9 * 12 - 2
  // = 106 pixels of text, in a box 112 wide and 20 high.
  const int text_width = static_cast<int>(characters) * advance - dot;
  OverlayBox box;
  box.width = text_width + 2 * padding;
  // A long line gets a box that stops at the right margin; the drawing then cuts the text off
  // there.
  if (box.width > picture_width - 2 * margin) box.width = picture_width - 2 * margin;
  box.height = glyph_height * dot + 2 * padding;
  box.x = margin;
  box.y = picture_height - margin - box.height;
  return box;
}

void FpsOverlay::draw(std::span<uint32_t> picture) const {
  // A span too small for a whole picture is left untouched, since the pixel index below relies on
  // full rows.
  if (picture.size() < std::size_t{picture_width} * picture_height) return;
  const OverlayBox box = fps_overlay_box(text_.size());
  auto put = [&](int x, int y, uint32_t colour) {
    // Clipping to the box keeps overlong text from running past the row's end and reappearing at
    // the left of the next one.
    if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height) return;
    picture[static_cast<std::size_t>(y) * picture_width + static_cast<std::size_t>(x)] = colour;
  };
  // The box is filled first, because the glyphs set only their lit dots and rely on this
  // background.
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) put(x, y, box_colour);
  }
  int left = box.x + padding;
  const int top = box.y + padding;
  for (char c : text_) {
    if (const Glyph* g = find_glyph(c)) {
      for (int row = 0; row < glyph_height; ++row) {
        for (int col = 0; col < glyph_width; ++col) {
          // The mask starts at bit 4 for column 0 and reaches bit 0 at column 4.
          if ((g->rows[static_cast<std::size_t>(row)] & (0x10 >> col)) == 0) continue;
          for (int dy = 0; dy < dot; ++dy) {
            for (int dx = 0; dx < dot; ++dx) put(left + col * dot + dx, top + row * dot + dy, text_colour);
          }
        }
      }
    }
    // Moves on for characters without a glyph too, which is what makes the space after the colon.
    left += advance;
  }
}

}  // namespace zav::host
