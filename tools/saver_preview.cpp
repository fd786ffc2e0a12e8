/*
 * Draws the saver's scene frame by frame into two pages of one byte per pixel and turns the page
 * on show into RGB. The constructor picks the first landscape from the seed; after that each
 * run_frame call clears the draw page, paints it from back to front, swaps the pages and moves the
 * sky on. A page comes round again two frames later with its green and intensity bits still in
 * place, so the order of the steps shows in the picture. The random choices share one generator,
 * so an extra draw shifts those that follow.
 */
#include "saver_preview.h"

#include <algorithm>

namespace bfnt {

using namespace saver;

// Counts up from 0, so the time grows with the root. Halfway is root^2 + root + 1/4, hence the
// whole-number test: 6 gives 2 (6 is not above 4 + 2), 7 gives 3.
uint16_t nearest_square_root(uint32_t n) {
  uint32_t root = 0;
  while (static_cast<uint64_t>(root + 1) * (root + 1) <= n) ++root;
  // root^2 <= n < (root+1)^2; round up when n lies at or past (root + 1/2)^2.
  if (static_cast<uint64_t>(n) > static_cast<uint64_t>(root) * root + root) ++root;
  return static_cast<uint16_t>(root);
}

// The set is held by reference and must outlive the preview. Columns are chosen layer by layer, so
// the same seed and options give the same start.
SaverPreview::SaverPreview(const PatternSet& set, const PreviewOptions& options)
    : set_(set), options_(options), random_(options.seed), palette_(set.palette) {
  for (Page& page : pages_) page.assign(window_pixels, 0);
  if (set_.patterns.size() < static_cast<std::size_t>(pattern_count))
    throw Error("the set has " + std::to_string(set_.patterns.size()) +
                " patterns; the saver draws patterns 0 to 40");
  if (options_.benchmark) {
    palette_[0] = {0, 0, 255};
    tone_ = 100;
  } else {
    palette_[0] = {0, 0, 0};
    tone_ = 64;
  }
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < layers[static_cast<std::size_t>(i)].columns; ++j)
      values_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = choose_column(i);
  // Both pages get the same position, because drawing and erasing look it up by page.
  if (options_.wanderer && !options_.benchmark) {
    kind_ = options_.wanderer->kind;
    wx_ = {options_.wanderer->x, options_.wanderer->x};
    wy_ = {options_.wanderer->y, options_.wanderer->y};
  }
}

// The multiplication wraps at 32 bits as part of the generator. Bits 16 to 30 are returned, so the
// range is 0 to 32767; seed 1 gives 346 first.
uint16_t SaverPreview::random_word() {
  random_ = random_ * 22695477u + 1u;
  return static_cast<uint16_t>(random_ >> 16 & 0x7FFF);
}

// The result stays within 0..19, so first_column + value stops at pattern 32, just before the
// title. Layer 7 has base 14: a rare draw of 9 would make 23, so it is drawn again as 14..17.
int SaverPreview::choose_column(int layer) {
  if (layer >= 8) return 16 + random_word() % 4;
  const int base = 2 * layer;
  if (random_word() % 4 != 0) return base + random_word() % 4;
  const int value = base + random_word() % 16;
  return value >= 20 ? base + random_word() % 4 : value;
}

// Masked drawing as the saver's passes leave it: every pixel of the pattern takes its colour
// (only its blue and red bits in speed-up mode); transparent pixels keep the page. A pixel
// right of column 639 lands on the next line; bytes past the 32 KB window are not written.
void SaverPreview::draw(int x, int y, int index) {
  const SetPattern& p = set_.patterns[static_cast<std::size_t>(index)];
  uint8_t* page = pages_[static_cast<std::size_t>(draw_page_)].data();
  const uint8_t keep = options_.speed_up ? 3 : 15;
  const uint8_t* source = p.pixels.data();
  for (int r = 0; r < p.height; ++r, source += p.width) {
    const long line = 640L * (y + r) + x;
    for (int c = 0; c < p.width; ++c) {
      const uint8_t colour = source[c];
      const long at = line + c;
      if (colour != p.transparent && at >= 0 && at < window_pixels) page[at] = colour & keep;
    }
  }
}

// Opaque drawing at a byte column: the whole rectangle, transparent pixels in colour 0.
void SaverPreview::draw_opaque(int x, int y, int index) {
  const SetPattern& p = set_.patterns[static_cast<std::size_t>(index)];
  Page& page = pages_[static_cast<std::size_t>(draw_page_)];
  x &= ~7;
  for (int r = 0; r < p.height; ++r)
    for (int c = 0; c < p.width; ++c) {
      const long at = 640L * (y + r) + x + c;
      if (at < 0 || at >= window_pixels) continue;
      const uint8_t colour = p.at(c, r);
      page[static_cast<std::size_t>(at)] = colour == p.transparent ? 0 : colour;
    }
}

// The frame clear: blue plane off everywhere, red off above the ground line and on below it;
// green and intensity stay as earlier frames left them.
void SaverPreview::clear_page() {
  // The mask 0x0C keeps green and intensity: a leftover 13 becomes 12 above the ground line and 14
  // below it.
  uint8_t* page = pages_[static_cast<std::size_t>(draw_page_)].data();
  const uint8_t kept = options_.clear_all_planes ? 0 : 0x0C;
  for (int at = 0; at < screen_width * screen_height; ++at)
    page[at] = static_cast<uint8_t>((page[at] & kept) | (at >= screen_width * ground_line ? 2 : 0));
}

// Colour 0 into the blue, red and green planes of the left strip (and the top strip in
// normal mode); the intensity plane keeps what it has.
void SaverPreview::fill_strips() {
  uint8_t* page = pages_[static_cast<std::size_t>(draw_page_)].data();
  for (int y = 0; y < screen_height; ++y) {
    const int end = !options_.benchmark && y < top_strip_lines ? screen_width : left_strip;
    for (int x = 0; x < end; ++x) page[y * screen_width + x] &= 0x08;
  }
}

// Layers go from back to front, and a wanderer is drawn just before the columns of its own layer,
// so these and the nearer ones can cover it.
void SaverPreview::landscape_draw(int page) {
  for (int i = 0; i < 10; ++i) {
    const Layer& layer = layers[static_cast<std::size_t>(i)];
    auto& values = values_[static_cast<std::size_t>(i)];
    int& scroll = scroll_[static_cast<std::size_t>(i)];
    wanderer_draw(page, i);
    for (int j = 0; j < layer.columns; ++j) {
      const int v = values[static_cast<std::size_t>(j)];
      draw(scroll + j * layer.width, layer.top(v), first_column + v);
    }
    scroll += layer.speed;
    // Speeds are below the column widths, so one subtraction is enough. In layer 9, 44 + 22 = 66
    // becomes 8, and the old slot 0 moves to slot 1 at 8 + 58 = 66, so the movement has no jump.
    // The shift runs from the right so that no value is overwritten before it is copied.
    if (scroll >= layer.width) {
      scroll -= layer.width;
      for (int j = layer.columns - 1; j >= 1; --j)
        values[static_cast<std::size_t>(j)] = values[static_cast<std::size_t>(j - 1)];
      values[0] = choose_column(i);
    }
  }
}

void SaverPreview::sky_draw() {
  if (first_cycle_) {
    draw(title_x, title_y, title);
    return;
  }
  // arc_ runs from 0 to 1019 here, one pixel to the right every two frames. At arc_ 0, d is -255
  // and y is 324 - 120 = 204; at 510, d is 0 and y is 80, the top of the curve.
  const int h = arc_ / 2;
  const int d = h - 255;
  const int y = nearest_square_root(static_cast<uint32_t>(d * d + 40000)) - 120;
  draw(h + 85, y, sun + body_);
}

void SaverPreview::sky_advance() {
  ++arc_;
  const SkyStep& step = sky_phases[static_cast<std::size_t>(sky_phase_)];
  sky_red_ += step.red;
  sky_green_ += step.green;
  sky_blue_ += step.blue;
  sky_dim_ += step.dim;
  // The steps of the eight phases add up to zero for each component, so the sky returns to its
  // start and red, green and blue stay within 0..255. arc_ starts at 765 so that the opening phase
  // ends at 1020, just as the body changes from moon to sun.
  if (++phase_frames_ == phase_length) {
    first_cycle_ = false;
    phase_frames_ = 0;
    sky_phase_ = (sky_phase_ + 1) % 8;
    if (sky_phase_ == 1 || sky_phase_ == 5) {
      arc_ = 0;
      body_ ^= 1;
    }
  }
}

void SaverPreview::wanderer_update() {
  if (options_.wanderer) return;  // held in place
  if (kind_ != 0) {
    // The page on show holds the newest position, so the step starts from there; the draw page's
    // own is two frames old.
    wx_[static_cast<std::size_t>(draw_page_)] = wx_[static_cast<std::size_t>(display_page_)];
    wy_[static_cast<std::size_t>(draw_page_)] = wy_[static_cast<std::size_t>(display_page_)];
    if (wanderer_step(draw_page_)) kind_ = -1;
    return;
  }
  // The random word is drawn before the other tests, so it is used up even while wanderers are
  // switched off or the title is showing.
  if (random_word() % 100 != 0 || first_cycle_ || !options_.wanderers) return;
  // Two times in three the kind is 1..3, otherwise 1..6, so kinds 4 to 6 are rarer: about 1 in 18
  // each against 5 in 18.
  kind_ = random_word() % 3 != 0 ? 1 + random_word() % 3 : 1 + random_word() % 6;
  entry_ = random_word() % 6;
  const WandererEntry& entry = wanderer_entries[static_cast<std::size_t>(entry_)];
  wx_ = {entry.x, entry.x};
  wy_ = {entry.y, entry.y};
  drift_ = 0;
  climb_ = entry.vertical * wanderer_kinds[static_cast<std::size_t>(kind_)].initial_climb;
}

// Returns true once the wanderer has crossed an edge, with that coordinate set back to the limit.
// A larger bound means more frequent changes: bound 8 gives 1 chance in 8 per frame, bound 0 gives
// 1 in 40. Bounds must stay below 10, or the divisor reaches zero.
bool SaverPreview::wanderer_step(int page) {
  const WandererKind& kind = wanderer_kinds[static_cast<std::size_t>(kind_)];
  const WandererEntry& entry = wanderer_entries[static_cast<std::size_t>(entry_)];
  if (random_word() % ((10 - kind.climb_bound) * 4) == 0) {
    climb_ += random_word() % 3 - 1;
    climb_ = std::clamp(climb_, -kind.climb_bound, kind.climb_bound);
  }
  if (random_word() % ((10 - kind.drift_bound) * 4) == 0) {
    drift_ += random_word() % 3 - 1;
    drift_ = std::clamp(drift_, -kind.drift_bound, kind.drift_bound);
  }
  int& x = wx_[static_cast<std::size_t>(page)];
  int& y = wy_[static_cast<std::size_t>(page)];
  x += kind.speed * entry.horizontal + drift_;
  y += climb_;
  if (y < 0) return y = 0, true;
  if (y > kind.lowest_line) return y = kind.lowest_line, true;
  if (x < 0) return x = 0, true;
  if (x > 632) return x = 632, true;
  return false;
}

void SaverPreview::wanderer_draw(int page, int layer) {
  if (kind_ >= 1 && kind_ <= 6 && wanderer_kinds[static_cast<std::size_t>(kind_)].layer == layer)
    draw(wx_[static_cast<std::size_t>(page)], wy_[static_cast<std::size_t>(page)],
         first_wanderer + kind_ - 1);
}

// Must run after the page swap: draw_page_ is then the page about to be reused, and its stored
// position is where its old wanderer stands. The frame clear would leave that one's green and
// intensity bits behind. Kind -1 lasts just long enough to erase the last drawing on the other
// page.
void SaverPreview::wanderer_end_frame() {
  if (kind_ == 0) return;
  const int x = wx_[static_cast<std::size_t>(draw_page_)] & ~7;
  const int y = wy_[static_cast<std::size_t>(draw_page_)] & ~7;
  draw_opaque(x, y, erase_block);
  draw_opaque(x + 8, y, erase_block);
  draw_opaque(x, y + 8, erase_block);
  draw_opaque(x + 8, y + 8, erase_block);
  if (kind_ == -1) kind_ = 0;
}

void SaverPreview::clock_draw() {
  const int a = options_.benchmark ? 0 : options_.hour;
  const int b = options_.benchmark ? 0 : options_.minute;
  draw(0, clock_y_, first_digit + a / 10);
  draw(16, clock_y_, first_digit + a % 10);
  draw(32, clock_y_, first_digit + b / 10);
  draw(48, clock_y_, first_digit + b % 10);
  if (options_.benchmark) return;
  clock_y_ += clock_direction_;
  if (clock_y_ > 384) clock_direction_ = -1, clock_y_ = 384;
  if (clock_y_ < 0) clock_direction_ = 1, clock_y_ = 0;
}

void SaverPreview::run_frame() {
  const bool normal = !options_.benchmark;
  clear_page();
  if (normal) {
    sky_draw();
    wanderer_update();
  }
  landscape_draw(draw_page_);
  // Comes after the landscape, whose columns start at scroll and leave a gap of up to 57 pixels at
  // the left, and before the clock, which is drawn on the strip.
  fill_strips();
  clock_draw();
  draw_page_ ^= 1;
  display_page_ ^= 1;
  if (normal) {
    // Taken before sky_advance, so the first frame shows a black sky with tone 100 - 32 = 68.
    palette_[0] = {static_cast<uint8_t>(sky_red_), static_cast<uint8_t>(sky_green_),
                   static_cast<uint8_t>(sky_blue_)};
    tone_ = 100 - (sky_dim_ >> 3);
    sky_advance();
    wanderer_end_frame();
  }
  ++frames_;
}

std::vector<uint8_t> SaverPreview::shown_colours() const {
  const Page& page = pages_[static_cast<std::size_t>(display_page_)];
  return {page.begin(), page.begin() + screen_width * screen_height};
}

RgbImage SaverPreview::shown_picture() const {
  Palette palette = palette_;
  if (options_.sky) palette[0] = *options_.sky;
  const int tone = std::clamp(options_.tone.value_or(tone_), 0, 200);
  std::array<uint32_t, 16> rgb{};
  for (std::size_t i = 0; i < 16; ++i) {
    // Works on the top four bits. Tone 100 changes nothing, 0 gives black and 200 white: level 10
    // becomes 6 at tone 64 and 13 at tone 150. Times 17 spreads 0..15 over 0..255.
    const auto level = [tone](uint8_t b) -> uint32_t {
      const int c = b >> 4;
      const int l = tone <= 100 ? c * tone / 100 : 15 - (15 - c) * (200 - tone) / 100;
      return static_cast<uint32_t>(l * 17);
    };
    rgb[i] = level(palette[i].red) << 16 | level(palette[i].green) << 8 | level(palette[i].blue);
  }
  RgbImage image(screen_width, screen_height);
  const std::vector<uint8_t> colours = shown_colours();
  for (std::size_t i = 0; i < colours.size(); ++i) image.pixels[i] = rgb[colours[i] & 15];
  return image;
}

}  // namespace bfnt
