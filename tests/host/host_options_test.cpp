#include "host/host_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zav::host {
namespace {

using Args = std::vector<std::string>;

struct GoodCase {
  Args args;
  std::function<bool(const HostOptions&)> holds;
  const char* what;
};

TEST(HostOptions, GoodOptionsSetTheirFields) {
  const GoodCase cases[] = {
      {{}, [](const HostOptions& o) {
         return !o.headless && !o.frames && !o.seconds && o.screenshot.empty() && !o.time &&
                !o.fast && o.scale == 2 && o.aspect == Aspect::square && !o.window_id && !o.root &&
                o.ems_pages == 256 && o.dos_kb == 576 && o.program_args.empty();
       }, "defaults"},
      {{"--headless"}, [](const HostOptions& o) { return o.headless; }, "headless"},
      {{"--frames", "300"}, [](const HostOptions& o) { return o.frames == 300u; }, "frames"},
      {{"--frames=1"}, [](const HostOptions& o) { return o.frames == 1u; }, "frames="},
      {{"--seconds", "2.5"}, [](const HostOptions& o) { return o.seconds == 2.5; }, "seconds"},
      {{"--seconds", "30"}, [](const HostOptions& o) { return o.seconds == 30.0; }, "seconds int"},
      {{"--screenshot", "a.png"}, [](const HostOptions& o) { return o.screenshot == "a.png"; },
       "screenshot"},
      {{"--time", "2024-02-29 23:59:58"},
       [](const HostOptions& o) {
         return o.time == machine::CalendarTime{2024, 2, 29, 23, 59, 58};
       }, "time, leap day"},
      {{"--fast"}, [](const HostOptions& o) { return o.fast; }, "fast"},
      {{"--data", "/"}, [](const HostOptions& o) { return o.data == "/"; }, "data"},
      {{"--scale", "3"}, [](const HostOptions& o) { return o.scale == 3; }, "scale"},
      {{"--fullscreen"}, [](const HostOptions& o) { return o.fullscreen; }, "fullscreen"},
      {{"--aspect", "4:3"}, [](const HostOptions& o) { return o.aspect == Aspect::crt; }, "4:3"},
      {{"--aspect=1:1"}, [](const HostOptions& o) { return o.aspect == Aspect::square; }, "1:1"},
      {{"--window-id", "0x400008"}, [](const HostOptions& o) { return o.window_id == 0x400008u; },
       "hex id"},
      {{"--window-id", "0X1a"}, [](const HostOptions& o) { return o.window_id == 0x1Au; },
       "hex id, capital X"},
      {{"--window-id", "4194312"}, [](const HostOptions& o) { return o.window_id == 4194312u; },
       "decimal id"},
      {{"--root"}, [](const HostOptions& o) { return o.root; }, "root"},
      {{"--no-ems"}, [](const HostOptions& o) { return o.ems_pages == 0; }, "no ems"},
      {{"--ems-kb", "1024"}, [](const HostOptions& o) { return o.ems_pages == 64; }, "ems kb"},
      {{"--ems-kb", "32768"}, [](const HostOptions& o) { return o.ems_pages == 2048; }, "ems max"},
      {{"--dos-kb", "256"}, [](const HostOptions& o) { return o.dos_kb == 256u; }, "dos kb"},
      {{"--stats"}, [](const HostOptions& o) { return o.stats; }, "stats"},
      {{"--renderer", "gpu"}, [](const HostOptions& o) { return o.renderer == Renderer::gpu; }, "gpu"},
      {{"--renderer=surface"}, [](const HostOptions& o) { return o.renderer == Renderer::surface; },
       "surface"},
      {{"--help"}, [](const HostOptions& o) { return o.help; }, "help"},
      {{"--version"}, [](const HostOptions& o) { return o.version; }, "version"},
      {{"/B", "--fast", "-s", "B"},
       [](const HostOptions& o) { return o.fast && o.program_args == Args{"/B", "-s", "B"}; },
       "program options pass through in order, host options anywhere"},
      {{"--", "--fast", "/X"},
       [](const HostOptions& o) { return !o.fast && o.program_args == Args{"--fast", "/X"}; },
       "after --, everything is the program's"},
      {{"-", "/"}, [](const HostOptions& o) { return o.program_args == Args{"-", "/"}; },
       "a lone hyphen or slash is the program's to refuse"},
      // The daemons' dialect.
      {{"--fps"}, [](const HostOptions& o) { return o.fps; }, "fps"},
      {{"-fps"}, [](const HostOptions& o) { return o.fps && o.program_args.empty(); }, "-fps"},
      {{"-root"}, [](const HostOptions& o) { return o.root && o.program_args.empty(); }, "-root"},
      {{"-window-id", "0x400008"},
       [](const HostOptions& o) { return o.window_id == 0x400008u && o.program_args.empty(); },
       "-window-id takes its value"},
      {{"-window", "--window"},
       [](const HostOptions& o) { return !o.root && !o.window_id && o.program_args.empty(); },
       "-window and --window: a window of its own"},
      {{"-root", "-delay", "20000", "-geometry"},
       [](const HostOptions& o) {
         return o.root && o.program_args == Args{"-delay", "20000", "-geometry"};
       }, "single-dash options the host does not know go to the program"},
      {{"--", "-root", "-fps"},
       [](const HostOptions& o) { return !o.root && !o.fps && o.program_args == Args{"-root", "-fps"}; },
       "after --, the single-dash forms are the program's too"},
      {{"-Root", "-window-id=5"},
       [](const HostOptions& o) {
         return !o.root && !o.window_id && o.program_args == Args{"-Root", "-window-id=5"};
       }, "only the exact single-dash forms"},
  };
  for (const GoodCase& c : cases) {
    const ParseResult r = parse_host_options(c.args);
    EXPECT_TRUE(r.ok()) << c.what << ": " << r.error;
    EXPECT_TRUE(c.holds(r.options)) << c.what;
  }
}

TEST(HostOptions, BadOptionsGiveOneLineNamingTheOption) {
  const std::pair<Args, const char*> cases[] = {
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "-5"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--frames"}, "--frames"},
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--seconds", "1e3"}, "--seconds"},
      {{"--seconds", "1.2.3"}, "--seconds"},
      {{"--seconds", ""}, "--seconds"},
      {{"--screenshot="}, "--screenshot"},
      {{"--time", "2024-02-30 00:00:00"}, "--time"},
      {{"--time", "2023-02-29 00:00:00"}, "--time"},
      {{"--time", "1979-12-31 23:59:59"}, "--time"},
      {{"--time", "2100-01-01 00:00:00"}, "--time"},
      {{"--time", "2024-01-01 24:00:00"}, "--time"},
      {{"--time", "2024-01-01 12:60:00"}, "--time"},
      {{"--time", "2024-1-01 12:00:00"}, "--time"},
      {{"--time", "2024-01-01T12:00:00"}, "--time"},
      {{"--time", "2024-01-01 12:00:00 "}, "--time"},
      {{"--data", "/no/such/directory/here"}, "--data"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", "two"}, "--scale"},
      {{"--aspect", "16:9"}, "--aspect"},
      {{"--renderer", "opengl"}, "--renderer"},
      {{"--window-id", "0"}, "--window-id"},
      {{"--window-id", "0x"}, "--window-id"},
      {{"--window-id", "0xZZ"}, "--window-id"},
      {{"--window-id", "0x100000000"}, "--window-id"},
      {{"-window-id", "junk"}, "--window-id"},
      {{"-window-id"}, "--window-id"},
      {{"--fps=1"}, "--fps"},
      {{"--ems-kb", "1000"}, "--ems-kb"},
      {{"--ems-kb", "65536"}, "--ems-kb"},
      {{"--dos-kb", "8"}, "--dos-kb"},
      {{"--dos-kb", "577"}, "--dos-kb"},
      {{"--headless=yes"}, "--headless"},
      {{"--bogus"}, "--bogus"},
      {{"--Fast"}, "--Fast"},
      {{"--headless", "--root"}, "--headless"},
      {{"--headless", "--window-id", "5"}, "--headless"},
      {{"--fullscreen", "--headless"}, "--headless"},
  };
  for (const auto& [args, name] : cases) {
    const ParseResult r = parse_host_options(args);
    ASSERT_FALSE(r.ok()) << args.front() << (args.size() > 1 ? " " + args[1] : "");
    EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_EQ(r.error.rfind("zav: ", 0), 0u) << r.error;
  }
}

TEST(HostOptions, HelpListsHostAndProgramOptions) {
  const std::string help = help_text();
  for (const char* item : {"/B BenchMark mode", "/S Speed UP", "--headless", "--frames",
                           "--seconds", "--screenshot", "--time", "--fast", "--data", "--scale",
                           "--fullscreen", "--aspect", "--window-id", "--root", "--no-ems",
                           "--ems-kb", "--dos-kb", "--stats", "--renderer", "--version"}) {
    // The program's options are listed with spaces lined up; compare without them.
    std::string compact;
    for (std::size_t i = 0; i < help.size(); ++i) {
      if (help[i] == ' ' && i > 0 && help[i - 1] == ' ') continue;
      compact.push_back(help[i]);
    }
    EXPECT_NE(compact.find(item), std::string::npos) << item;
  }
  EXPECT_EQ(version_text().rfind("zav ", 0), 0u);
}

}  // namespace
}  // namespace zav::host
