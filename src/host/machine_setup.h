// The machine a run of the host options gets: drive A:, memory, clock and start time. Every host
// builds its machine through this (host_main.h).
#pragma once

#include <filesystem>

#include "host/host_options.h"
#include "machine/machine.h"

namespace zav::host {

// The machine that the options describe, with drive A: on data_dir.
machine::MachineOptions machine_options(const HostOptions& options,
                                        const std::filesystem::path& data_dir);

// The local time now, as the machine's calendar takes it.
machine::CalendarTime local_time_now();

}  // namespace zav::host
