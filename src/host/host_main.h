// The host from its command line to its exit status: options, the machine, the screen, the
// run, the closing report on standard error.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/machine_setup.h"
#include "host/run_loop.h"
#include "machine/machine.h"

namespace zav::host {

// Makes the screen for a run that is not headless (the SDL window in the real host).
using ScreenFactory = std::function<std::unique_ptr<Screen>(const HostOptions&)>;

// args excludes the executable's name; executable_dir is where the executable lies.
int host_main(const std::vector<std::string>& args, const ProgramEntry& program,
              const ScreenFactory& make_screen, const std::filesystem::path& executable_dir);

// Drive A:'s default when --data names none: see data_lookup.h.
std::filesystem::path default_data_directory(const std::filesystem::path& executable_dir);

}  // namespace zav::host
