/*
 * Checks the conversion between the emulated DOS clock, seconds since 1970 and calendar fields,
 * and the writing of text lines to standard output. The clock is read as UTC with no time zone
 * shift, so local_time must give back the fields the machine was started with, and
 * seconds_since_1970 must undo local_time.
 */
#include "base/runtime.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"

namespace zav {
namespace {

TEST(CalendarTime, SecondsSince1970FromTheDosClockTakenAsUtc) {
  struct Case {
    machine::CalendarTime start;
    uint32_t seconds;
  };
  // The first case is 23 years with 6 leap days, 8401 days, plus 90 days to 1 April. The last one
  // exceeds a signed 32-bit range, so the count must stay unsigned.
  const Case cases[] = {
      {{1993, 4, 1, 12, 0, 0}, 733665600u},   // 8491 days and 12 hours
      {{1980, 1, 1, 0, 0, 0}, 315532800u},    // the first day MS-DOS knows
      {{2000, 2, 29, 23, 59, 59}, 951868799u},
      {{2099, 12, 31, 23, 59, 59}, 4102444799u},
  };
  for (const Case& c : cases) {
    machine::MachineOptions options;
    options.clock.start = c.start;
    machine::Machine machine(options);
    EXPECT_EQ(calendar_time(machine), c.seconds) << c.start.year;
    const LocalTime local = local_time(c.seconds);
    EXPECT_EQ(local, (LocalTime{static_cast<int16_t>(c.start.year),
                                static_cast<int16_t>(c.start.month),
                                static_cast<int16_t>(c.start.day),
                                static_cast<int16_t>(c.start.hour),
                                static_cast<int16_t>(c.start.minute),
                                static_cast<int16_t>(c.start.second)}));
  }
}

TEST(CalendarTime, FollowsTheMachineClockAcrossMidnight) {
  machine::MachineOptions options;
  options.clock.start = {1999, 12, 31, 23, 59, 58};
  machine::Machine machine(options);
  const uint32_t before = calendar_time(machine);
  // The clock advances in nanoseconds: three seconds from 23:59:58 end one second into the new
  // year.
  machine.clock().advance(3'000'000'000ull);
  EXPECT_EQ(calendar_time(machine), before + 3);
  EXPECT_EQ(local_time(before + 3), (LocalTime{2000, 1, 1, 0, 0, 1}));
}

TEST(LocalTime, BreaksDownAndRebuildsEveryKindOfDay) {
  // Each step is 37 days less 37 seconds, so both date and time of day vary. The limit leaves room
  // for the last step without wrapping 32 bits.
  for (uint32_t seconds = 0; seconds < 4'200'000'000u; seconds += 86'399u * 37u) {
    const LocalTime t = local_time(seconds);
    ASSERT_EQ(seconds_since_1970(t), seconds);
    ASSERT_GE(t.month, 1);
    ASSERT_LE(t.month, 12);
    ASSERT_GE(t.day, 1);
    ASSERT_LE(t.day, 31);
  }
  EXPECT_EQ(local_time(0), (LocalTime{1970, 1, 1, 0, 0, 0}));
  EXPECT_EQ(local_time(68'169'600u), (LocalTime{1972, 2, 29, 0, 0, 0}));
  EXPECT_EQ(local_time(4'294'967'295u), (LocalTime{2106, 2, 7, 6, 28, 15}));
}

TEST(WriteLine, WritesTheTextAndALineEndToStandardOutput) {
  machine::Machine machine;
  std::string output;
  machine.hooks().output = [&output](std::string_view text) { output += text; };
  const uint16_t image = 0x0410;
  // The line end is added even when the text already ends in one, so this call gives two.
  write_line(machine, image, "\nerror : can't load data\n");
  write_line(machine, image, "");
  EXPECT_EQ(output, "\nerror : can't load data\n\n\n");
  // A line longer than the line buffer goes out whole, a buffer at a time.
  output.clear();
  const std::string long_line(600, 'x');
  write_line(machine, image, long_line);
  EXPECT_EQ(output, long_line + "\n");
}

}  // namespace
}  // namespace zav
