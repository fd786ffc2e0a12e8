// What the saver does with a pattern set, as far as the pictures depend on it: which pattern
// goes where, at which depth and how often. The preview and the checks of the bfnt tool draw
// and judge a set by these numbers.
#pragma once

#include <array>
#include <cstdint>

namespace bfnt::saver {

// Pattern numbers of a set, in the order the five files are loaded.
constexpr int first_digit = 0;  // 0..9, drawn 16 pixels apart in the left strip
constexpr int sun = 11;
constexpr int moon = 12;
constexpr int first_column = 13;  // landscape column value v is pattern 13 + v, v = 0..19
constexpr int column_values = 20;
constexpr int title = 33;          // drawn at (288, 110) during the first sky phase
constexpr int first_wanderer = 34;  // kinds 1..6
constexpr int erase_block = 40;     // drawn opaque at four places 8 pixels apart
constexpr int pattern_count = 41;
constexpr int title_x = 288, title_y = 110;

constexpr const char* file_names[5] = {"zav16.bft", "zav24.bft", "zav32.bft", "zav48.bft",
                                       "zav64.bft"};

struct Layer {
  int speed, columns, width, base;
  // Lowest value the layer draws: it mostly draws lowest..lowest+3, now and then anything up
  // to lowest+15 (layers 0 to 7) or 19.
  int lowest;
  int highest() const { return lowest + 15 < 19 ? lowest + 15 : 19; }
  bool draws(int value) const { return value >= lowest && value <= highest(); }
  int top(int value) const { return base + 216 - 2 * value; }
};
constexpr std::array<Layer, 10> layers = {{{1, 46, 14, 0, 0},
                                           {2, 40, 16, 8, 2},
                                           {3, 32, 20, 16, 4},
                                           {4, 29, 22, 28, 6},
                                           {6, 25, 26, 40, 8},
                                           {8, 22, 30, 56, 10},
                                           {10, 16, 40, 72, 12},
                                           {12, 15, 44, 96, 14},
                                           {16, 12, 52, 120, 16},
                                           {22, 11, 58, 154, 16}}};

struct WandererKind {
  int layer, speed, initial_climb, climb_bound, lowest_line, drift_bound;
};
constexpr std::array<WandererKind, 7> wanderer_kinds = {{{0, 0, 0, 0, 0, 0},
                                                         {4, 4, 4, 1, 280, 0},
                                                         {5, 8, 2, 4, 290, 1},
                                                         {7, 2, 4, 4, 320, 2},
                                                         {3, 8, 8, 8, 280, 8},
                                                         {1, 1, 1, 1, 240, 0},
                                                         {9, 4, 8, 4, 350, 4}}};

struct WandererEntry {
  int x, y, horizontal, vertical;
};
constexpr std::array<WandererEntry, 6> wanderer_entries = {{{0, 100, 1, 1},
                                                            {0, 210, 1, -1},
                                                            {0, 180, 1, 0},
                                                            {630, 100, -1, 1},
                                                            {630, 210, -1, -1},
                                                            {630, 180, -1, 0}}};

struct SkyStep {
  int red, green, blue, dim;
};
constexpr std::array<SkyStep, 8> sky_phases = {{{1, 0, 1, -1},
                                                {-1, 0, 0, 0},
                                                {0, 1, 0, 0},
                                                {0, -1, 0, 0},
                                                {1, 0, 0, 0},
                                                {-1, 0, -1, 1},
                                                {0, 0, 0, 1},
                                                {0, 0, 0, -1}}};
constexpr int phase_length = 255;

// The screen: 640 x 400 of 80-byte lines; each plane window holds 32 KB, so drawing may run
// up to 768 bytes past the last line. A pattern pixel at (x + c, y + r) lands at linear pixel
// 640 (y + r) + x + c: a pixel right of column 639 shows at the left of the next line.
constexpr int screen_width = 640, screen_height = 400;
constexpr int window_pixels = 32768 * 8;
constexpr int ground_line = 224;   // the frame clear paints colour 2 from here down
constexpr int left_strip = 64;     // pixels 0..63 of every line: filled, then the clock
constexpr int top_strip_lines = 32;  // lines 0..31 are filled in normal mode

}  // namespace bfnt::saver
