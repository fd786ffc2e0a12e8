#include "app/dos_runtime.h"

#include <algorithm>
#include <span>
#include <string>

#include "machine/bus.h"
#include "pc98/hardware.h"

namespace zav {
namespace {

constexpr uint16_t standard_output = 1;
constexpr uint32_t seconds_per_day = 86400;

struct DosDate {
  uint16_t year;
  uint8_t month, day;
  bool operator==(const DosDate&) const = default;
};

DosDate read_date(machine::Bus& bus) {
  machine::Registers regs;
  regs.set_ah(0x2A);
  bus.interrupt(hw::dos_int, regs);
  return {regs.cx, regs.dh(), regs.dl()};
}

void read_time(machine::Bus& bus, LocalTime& time) {
  machine::Registers regs;
  regs.set_ah(0x2C);
  bus.interrupt(hw::dos_int, regs);
  time.hour = regs.ch();
  time.minute = regs.cl();
  time.second = regs.dh();
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, counting in eras of 400
// years that begin on 1 March, so that the leap day is the last day of its year.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void civil_from_days(int64_t days, LocalTime& time) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 = March
  const int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  time.day = static_cast<int16_t>(day_of_year - (153 * month_index + 2) / 5 + 1);
  time.month = static_cast<int16_t>(month);
  time.year = static_cast<int16_t>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void write_line(machine::Bus& bus, uint16_t image_segment, std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  // Through the program's line buffer, as many writes as it takes.
  for (std::size_t at = 0; at < bytes.size(); at += hw::output_line_bytes) {
    const auto piece = bytes.subspan(at, std::min<std::size_t>(hw::output_line_bytes, bytes.size() - at));
    bus.write_block(image_segment, hw::output_line_offset, piece);
    machine::Registers regs;
    regs.set_ah(0x40);
    regs.bx = standard_output;
    regs.cx = static_cast<uint16_t>(piece.size());
    regs.ds = image_segment;
    regs.dx = hw::output_line_offset;
    bus.interrupt(hw::dos_int, regs);
  }
}

uint32_t calendar_time(machine::Bus& bus) {
  // The date is read again after the time: when midnight passed between the two calls, the
  // time is read once more so that date and time belong together.
  const DosDate date = read_date(bus);
  LocalTime time;
  read_time(bus, time);
  const DosDate after = read_date(bus);
  if (after != date) read_time(bus, time);
  time.year = static_cast<int16_t>(after.year);
  time.month = after.month;
  time.day = after.day;
  return seconds_since_1970(time);
}

LocalTime local_time(uint32_t seconds) {
  LocalTime time;
  civil_from_days(seconds / seconds_per_day, time);
  const uint32_t in_day = seconds % seconds_per_day;
  time.hour = static_cast<int16_t>(in_day / 3600);
  time.minute = static_cast<int16_t>(in_day / 60 % 60);
  time.second = static_cast<int16_t>(in_day % 60);
  return time;
}

uint32_t seconds_since_1970(const LocalTime& time) {
  const int64_t days = days_from_civil(time.year, time.month, time.day);
  return static_cast<uint32_t>(days * seconds_per_day + time.hour * 3600 + time.minute * 60 +
                               time.second);
}

}  // namespace zav
