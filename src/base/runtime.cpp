/*
 * Serves the program's output and clock needs through DOS calls on the emulated bus, holding no
 * state of its own. Text is copied into the program's image first, because DOS is handed a segment
 * and offset rather than a host pointer. For the clock, the DOS date and time are gathered into a
 * broken-down local time and counted into seconds; the reverse conversion splits the seconds into
 * whole days and a remainder.
 */
#include "base/runtime.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/dos_calls.h"
#include "base/hardware.h"
#include "calendar/civil_date.h"

namespace zav {
namespace {

constexpr uint16_t standard_output = 1;
constexpr uint32_t seconds_per_day = 86400;

}  // namespace

uint16_t find_program_image(machine::Bus& bus) {
  return static_cast<uint16_t>(dos::program_prefix(bus) + hw::image_paragraphs_above_prefix);
}

void write_line(machine::Bus& bus, uint16_t image_segment, std::string_view text) {
  // The line end joins the text before it is cut up, so empty text still writes one newline.
  std::string line(text);
  line.push_back('\n');
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  // Through the program's line buffer, as many writes as it takes.
  for (std::size_t at = 0; at < bytes.size(); at += hw::output_line_bytes) {
    const auto piece =
        bytes.subspan(at, std::min<std::size_t>(hw::output_line_bytes, bytes.size() - at));
    // Each piece overwrites the one before at the same offset, so it must be written out before
    // the next is copied in.
    bus.write_block(image_segment, hw::output_line_offset, piece);
    dos::write_file(bus, standard_output, image_segment, hw::output_line_offset,
                    static_cast<uint16_t>(piece.size()));
  }
}

uint32_t calendar_time(machine::Bus& bus) {
  // The date is read again after the time: when midnight passed between the two calls, the
  // time is read once more so that date and time belong together.
  const dos::Date date = dos::get_date(bus);
  dos::Time time = dos::get_time(bus);
  const dos::Date after = dos::get_date(bus);
  // Example: the date reads the 5th, the time 23:59:59 and the second date the 6th. Keeping that
  // time with the later date would land almost a day ahead.
  if (after != date) time = dos::get_time(bus);
  LocalTime local;
  local.year = static_cast<int16_t>(after.year);
  local.month = after.month;
  local.day = after.day;
  local.hour = time.hour;
  local.minute = time.minute;
  local.second = time.second;
  return seconds_since_1970(local);
}

LocalTime local_time(uint32_t seconds) {
  LocalTime time;
  const CivilDate date = civil_from_days(seconds / seconds_per_day);
  time.year = static_cast<int16_t>(date.year);
  time.month = static_cast<int16_t>(date.month);
  time.day = static_cast<int16_t>(date.day);
  // 90000 seconds is day 1 with 3600 left over: 1970-01-02 01:00:00.
  const uint32_t in_day = seconds % seconds_per_day;
  time.hour = static_cast<int16_t>(in_day / 3600);
  time.minute = static_cast<int16_t>(in_day / 60 % 60);
  time.second = static_cast<int16_t>(in_day % 60);
  return time;
}

uint32_t seconds_since_1970(const LocalTime& time) {
  const int64_t days = days_from_civil(time.year, time.month, time.day);
  // The 64-bit day count makes the sum 64 bits wide; the cast then keeps it modulo 2^32, which
  // reaches into the year 2106.
  return static_cast<uint32_t>(days * seconds_per_day + time.hour * 3600 + time.minute * 60 +
                               time.second);
}

}  // namespace zav
