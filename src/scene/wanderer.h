// The wanderer: now and then one figure of six kinds enters at the left or right edge, drifts
// across at the depth of one landscape layer with small random changes of its speed, and
// vanishes when it touches an edge of its area. Normal mode only.
#pragma once

#include <array>
#include <cstdint>

#include "scene/pattern_roles.h"

namespace zav {

struct Scene;
struct FrameState;

struct WandererKind {
  int16_t layer;          // drawn in front of layers 0..layer-1, behind layer..9
  int16_t speed;          // pixels per frame in the entry's direction
  int16_t initial_climb;  // size of the vertical speed it enters with
  int16_t climb_bound;
  int16_t lowest_line;    // largest y it may take
  int16_t drift_bound;
};

// Row 0 stands for "no wanderer".
inline constexpr std::array<WandererKind, 7> WandererKindTable{{
    {0, 0, 0, 0, 0, 0},
    {4, 4, 4, 1, 280, 0},
    {5, 8, 2, 4, 290, 1},
    {7, 2, 4, 4, 320, 2},
    {3, 8, 8, 8, 280, 8},
    {1, 1, 1, 1, 240, 0},
    {9, 4, 8, 4, 350, 4},
}};

struct WandererEntry {
  int16_t x, y;
  int16_t horizontal;  // +1 moves right, -1 left
  int16_t vertical;    // sign of the climb it enters with
};

inline constexpr std::array<WandererEntry, 6> WandererEntryTable{{
    {0, 100, 1, 1},
    {0, 210, 1, -1},
    {0, 180, 1, 0},
    {630, 100, -1, 1},
    {630, 210, -1, -1},
    {630, 180, -1, 0},
}};

constexpr int16_t wanderer_leaving = -1;  // kind from reaching an edge to the end of that frame
constexpr int16_t wanderer_right_edge = 632;

struct Wanderer {
  int16_t kind = 0;   // 0 none, 1..6 active, -1 leaving
  int16_t entry = 0;  // row of WandererEntryTable; keeps giving the direction
  std::array<int16_t, 2> x{}, y{};  // where it was last drawn on page 0 and page 1
  int16_t drift = 0;  // added to the horizontal movement
  int16_t climb = 0;  // lines per frame, positive downwards
};

void wanderer_update(Scene& scene, const FrameState& state);
void wanderer_spawn(Scene& scene);
// Moves the position of the given page; 1 when the wanderer reached an edge, else 0.
int16_t wanderer_step(Scene& scene, int16_t page);
void wanderer_draw(Scene& scene, int16_t page, int16_t layer);
void wanderer_erase(Scene& scene, int16_t x, int16_t y);
void wanderer_end_frame(Scene& scene, const FrameState& state);

}  // namespace zav
