// The trails comparison: runs the saver itself twice on a pattern set, once with its own frame
// clear (blue and red planes only) and once clearing all four planes, and compares every frame
// that goes on show.
// Where the two differ, a picture left something in the green or intensity plane that the
// saver's clear does not remove: a trail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/clock.h"

namespace zav::harness {

struct CompareOptions {
  std::filesystem::path dir;  // holds zav16.bft ... zav64.bft; mounted as drive A:
  int frames = 3000;          // frames on show to compare; ESC is held after the last
  machine::CalendarTime start{};  // local time when the machine starts
  bool speed_up = false;               // "/S"
  bool benchmark = false;              // "/B"
};

struct FrameDifference {
  int frame = 0;   // 0 is the first frame on show
  int pixels = 0;  // how many differ
  int x = 0, y = 0;  // the first in reading order
  uint32_t saver = 0, cleared = 0;  // its colours (0xRRGGBB) with each clear
};

struct CompareReport {
  int frames = 0;                // frames compared
  int differing = 0;             // of them, how many differ
  std::vector<FrameDifference> first;  // details of the first few that differ
  int exit_status = 0;           // the saver's, the first non-zero of the runs
  std::string output;            // what the saver wrote to its standard output and error
};

// Details are given for at most `detailed` differing frames (two more runs find them).
CompareReport compare_frame_clears(const CompareOptions& options, int detailed = 5);

}  // namespace zav::harness
