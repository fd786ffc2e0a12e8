/*
 * Translates the host options into the machine's: memory sizes pass straight through, the fast
 * option picks the virtual clock, and the calendar starts at the time given or else at the host's
 * local time.
 */
#include "host/machine_setup.h"

#include <ctime>

namespace zav::host {

machine::CalendarTime local_time_now() {
  const std::time_t now = std::time(nullptr);
  // Read once, before the run starts any thread of its own.
  const std::tm* found = std::localtime(&now);
  machine::CalendarTime t;
  if (found == nullptr) return t;
  const std::tm& local = *found;
  // std::tm counts years from 1900 and months from 0: 95 and 6 become July 1995.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  return t;
}

machine::MachineOptions machine_options(const HostOptions& options,
                                        const std::filesystem::path& data_dir) {
  machine::MachineOptions m;
  m.drive_a = data_dir;
  m.dos_kb = options.dos_kb;
  m.ems_pages = options.ems_pages;
  m.clock.pacing = options.fast ? machine::Pacing::virtual_time : machine::Pacing::real;
  m.clock.start = options.time ? *options.time : local_time_now();
  return m;
}

}  // namespace zav::host
