// What each entry of the pattern table shows: the roles that the scene gives the indices, the
// one table that the scene, the completeness rule of the start-up and the bfnt tool all read.
// Pure arithmetic over constants: nothing here reaches the bus.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zav {

enum class PatternRole : uint8_t {
  digit,        // the clock's digits 0 to 9
  not_drawn,    // 10: in the files' unbroken run of numbers, never drawn
  sun,
  moon,
  landscape,    // column values 0 to 19
  title,
  wanderer,     // kinds 1 to 6
  erase_block,  // drawn opaque over the place a wanderer left
  extra,        // beyond the roles: loaded, never drawn
};

struct PatternRoleRange {
  PatternRole role;
  uint16_t first;  // index of the first pattern of the role
  uint16_t count;
  const char* name;  // short and printable, e.g. for listings of a set
};

inline constexpr std::array<PatternRoleRange, 8> PatternRoleTable{{
    {PatternRole::digit, 0, 10, "digit"},
    {PatternRole::not_drawn, 10, 1, "not drawn"},
    {PatternRole::sun, 11, 1, "sun"},
    {PatternRole::moon, 12, 1, "moon"},
    {PatternRole::landscape, 13, 20, "landscape"},
    {PatternRole::title, 33, 1, "title"},
    {PatternRole::wanderer, 34, 6, "wanderer"},
    {PatternRole::erase_block, 40, 1, "erase block"},
}};

constexpr const PatternRoleRange& pattern_role_range(PatternRole role) {
  for (const PatternRoleRange& range : PatternRoleTable) {
    if (range.role == role) return range;
  }
  return PatternRoleTable.front();  // every role but extra has its row
}

constexpr uint16_t first_pattern(PatternRole role) { return pattern_role_range(role).first; }

// The indices the scene draws, by role.
constexpr uint16_t first_digit_pattern = first_pattern(PatternRole::digit);  // digit d: d
constexpr uint16_t sun_pattern = first_pattern(PatternRole::sun);
constexpr uint16_t moon_pattern = first_pattern(PatternRole::moon);
// Column value v: 13 + v.
constexpr uint16_t first_landscape_pattern = first_pattern(PatternRole::landscape);
constexpr uint16_t landscape_values = pattern_role_range(PatternRole::landscape).count;
constexpr uint16_t title_pattern = first_pattern(PatternRole::title);
constexpr uint16_t first_wanderer_pattern = first_pattern(PatternRole::wanderer);  // kind k: 33 + k
constexpr uint16_t erase_pattern = first_pattern(PatternRole::erase_block);
// Every entry up to the erase block must hold a pattern for the saver to run.
constexpr int required_patterns = erase_pattern + 1;

constexpr uint16_t wanderer_pattern(int kind) {
  return static_cast<uint16_t>(first_wanderer_pattern + kind - 1);
}

constexpr PatternRole pattern_role(int index) {
  for (const PatternRoleRange& range : PatternRoleTable) {
    if (index >= range.first && index < range.first + range.count) return range.role;
  }
  return PatternRole::extra;
}

// "digit 7", "sun", "moon", "landscape 4" (the column value), "title", "wanderer 2" (the kind),
// "erase block", "not drawn", and "extra" past the roles.
inline std::string pattern_role_name(int index) {
  const PatternRole role = pattern_role(index);
  if (role == PatternRole::extra) return "extra";
  const PatternRoleRange& range = pattern_role_range(role);
  if (range.count == 1) return range.name;
  const int number = index - range.first + (role == PatternRole::wanderer ? 1 : 0);
  return std::string(range.name) + " " + std::to_string(number);
}

}  // namespace zav
