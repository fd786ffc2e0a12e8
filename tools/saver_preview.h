// A preview of what the saver shows with a pattern set, without the saver: the frame loop's
// drawing redone on two pages of colour numbers (landscape, sky cycle with title, sun and moon,
// wanderers, the strips and the clock). It draws patterns exactly as the saver's mask and
// plane passes leave them, so it also shows what stays behind on a page from earlier frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pattern_set.h"
#include "png_io.h"
#include "saver_tables.h"

namespace bfnt {

struct PreviewOptions {
  uint32_t seed = 1;
  bool speed_up = false;         // "/S": patterns without their green and intensity planes
  bool benchmark = false;        // "/B": landscape and counter only, plain blue sky
  bool clear_all_planes = false;  // the reference: every frame starts from a blank page
  bool wanderers = true;         // let wanderers come and go as the saver does
  int hour = 12, minute = 34;    // what the clock shows
  // Forced for the picture, in place of the sky cycle's own.
  std::optional<Rgb> sky;
  std::optional<int> tone;
  // A wanderer of this kind (1..6) held at (x, y) in every frame, in place of random ones.
  struct Placed {
    int kind, x, y;
  };
  std::optional<Placed> wanderer;
};

class SaverPreview {
 public:
  SaverPreview(const PatternSet& set, const PreviewOptions& options);

  void run_frame();
  int frames() const { return frames_; }
  // Colour numbers of the page on show, 640 x 400.
  std::vector<uint8_t> shown_colours() const;
  RgbImage shown_picture() const;

 private:
  using Page = std::vector<uint8_t>;  // one colour number per pixel, window_pixels of them

  void draw(int x, int y, int index);
  void draw_opaque(int x, int y, int index);
  void clear_page();
  void fill_strips();
  uint16_t random_word();
  int choose_column(int layer);
  void landscape_draw(int page);
  void sky_draw();
  void sky_advance();
  void wanderer_update();
  bool wanderer_step(int page);
  void wanderer_draw(int page, int layer);
  void wanderer_end_frame();
  void clock_draw();

  const PatternSet& set_;
  PreviewOptions options_;
  std::array<Page, 2> pages_;
  int draw_page_ = 1, display_page_ = 0;
  int frames_ = 0;
  uint32_t random_ = 1;
  std::array<int, 10> scroll_{};
  std::array<std::array<int, 50>, 10> values_{};
  // Sky.
  bool first_cycle_ = true;
  int sky_red_ = 0, sky_green_ = 0, sky_blue_ = 0, sky_dim_ = 256;
  int sky_phase_ = 0, phase_frames_ = 0, arc_ = 765, body_ = 1;
  Palette palette_;
  int tone_ = 64;
  // Wanderer.
  int kind_ = 0, entry_ = 0, drift_ = 0, climb_ = 0;
  std::array<int, 2> wx_{}, wy_{};
  // Clock.
  int clock_y_ = 0, clock_direction_ = 1;
};

// Nearest integer to the square root of n (0 for 0), as the sky's arc needs it.
uint16_t nearest_square_root(uint32_t n);

}  // namespace bfnt
