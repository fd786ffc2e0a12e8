// Runs of the real program: in this process through the run loop, and as the zav executable
// the way a user or a screen-saver daemon starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/machine_setup.h"
#include "linux/png_writer.h"
#include "host/run_loop.h"
#include "machine/machine.h"
#include "png_reader.h"
#include "support/temp_folder.h"
#include "support/under_asan.h"

#ifdef ZAV_WITH_PROGRAM
#include "app/program.h"
#endif

namespace zav::host {
namespace {

namespace fs = std::filesystem;

const fs::path build_root = ZAV_BUILD_ROOT;

bool have_pattern_files() { return fs::exists(build_root / "zav16.bft"); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifdef ZAV_WITH_PROGRAM

// ---- in this process

struct ProgramRun {
  RunReport report;
  testing::Picture picture;
  bool display_off_after = false;
};

ProgramRun run_saver(const machine::CalendarTime& start, uint64_t frames,
                     std::vector<std::string> program_args = {}) {
  HostOptions options;
  options.fast = true;
  options.time = start;
  machine::Machine machine(machine_options(options, build_root));
  RunSettings settings;
  settings.frames = frames;
  const test::TempFolder folder;
  const std::filesystem::path shot = folder.path() / "saver.png";
  settings.screenshot = png_screenshot(shot);
  settings.program_args = std::move(program_args);
  settings.stop_requested = [] { return false; };
  ProgramRun run;
  run.report = run_program(machine, program_main, settings, nullptr);
  run.picture = testing::read_png(shot);
  run.display_off_after = !machine.graphics_display_on();
  return run;
}

TEST(ProgramRuns, FastRunsFromTheSameTimeGiveTheSamePicture) {
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  const machine::CalendarTime start{1993, 4, 1, 21, 30, 0};
  const ProgramRun a = run_saver(start, 400);
  const ProgramRun b = run_saver(start, 400);
  ASSERT_EQ(a.report.status, 0);
  EXPECT_EQ(a.report.frames, 400u);
  EXPECT_TRUE(a.display_off_after) << "the program shut the machine down";
  ASSERT_EQ(a.picture.width, 640);
  EXPECT_EQ(a.picture.pixels, b.picture.pixels);

  // Another start time: another clock on show and another seed.
  const ProgramRun c = run_saver({1993, 4, 1, 8, 15, 0}, 400);
  EXPECT_NE(a.picture.pixels, c.picture.pixels);
}

TEST(ProgramRuns, SkyAtTheFirstFramesIsTheDawnColour) {
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  // After frame n of the first phase the sky (palette entry 0) is red = blue = n, green 0, at
  // tone 100 - (256 - n) / 8; levels are the upper four bits scaled by the tone, times 17.
  const ProgramRun run = run_saver({1993, 4, 1, 12, 0, 0}, 170);
  ASSERT_EQ(run.picture.width, 640);
  const uint32_t sky = run.picture.at(630, 2);
  const int n = 169;  // the palette shows the state the previous frame left
  const int tone = 100 - (256 - n) / 8;
  const int level = (n >> 4) * tone / 100;
  const uint32_t expected = static_cast<uint32_t>(level * 17) << 16 | static_cast<uint32_t>(level * 17);
  EXPECT_EQ(sky, expected) << std::hex << sky;
}

TEST(ProgramRuns, BenchmarkUnderTheVirtualClockLetsTimeGoOnAsFramesAreDrawn) {
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  // Benchmark mode never waits for a retrace, so without the host's help the virtual clock
  // would stand still and no ten-second count would ever be taken.
  HostOptions options;
  options.fast = true;
  options.time = machine::CalendarTime{1993, 4, 1, 12, 0, 0};
  machine::MachineOptions machine_setup = machine_options(options, build_root);
  // The host's time: a millisecond goes by at each look, and the host looks once a frame.
  int64_t host_ns = 0;
  machine_setup.clock.steady_now = [&host_ns] { return host_ns += 1'000'000; };
  machine::Machine machine(machine_setup);
  RunSettings settings;
  settings.frames = 300;
  settings.program_args = {"/B"};
  settings.stop_requested = [] { return false; };
  const RunReport report = run_program(machine, program_main, settings, nullptr);
  ASSERT_EQ(report.status, 0);
  const double machine_seconds = static_cast<double>(machine.clock().now_ns()) / 1e9;
  EXPECT_GE(machine_seconds, 0.299) << "a millisecond a frame";
  EXPECT_LE(machine_seconds, report.seconds + 0.1);  // plus the set-up's retrace waits
}

#endif  // ZAV_WITH_PROGRAM

// ---- the executable

#ifdef ZAV_EXECUTABLE

struct Outcome {
  int status = -1;  // exit status, or -1 if a signal ended it
  int signal = 0;   // the signal that ended it, or 0
  std::string out, err;
};

// Whether the process has its own handler for the signal in place (SigCgt of /proc/PID/status).
bool catches(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
      return ((mask >> (signal_number - 1)) & 1) != 0;
    }
  }
  return false;
}

// Starts zav with args; sends `signal_number`, if given, as soon as zav handles it; waits for
// it to end.
Outcome run_zav(const std::vector<std::string>& args, bool with_display,
                std::optional<int> signal_number = std::nullopt) {
  const test::TempFolder folder;
  const fs::path out_path = folder.path() / "zav.out", err_path = folder.path() / "zav.err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (!with_display) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    std::vector<char*> argv;
    std::string exe = ZAV_EXECUTABLE;
    argv.push_back(exe.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  bool ended = false;
  if (signal_number) {
    // zav catches the signal moments after it starts; sent before that, the signal would end it
    // unhandled.
    while (!(ended = waitpid(pid, &wstatus, WNOHANG) == pid) && !catches(pid, *signal_number)) {
      std::this_thread::yield();
    }
    if (!ended) kill(pid, *signal_number);
  }
  if (!ended) waitpid(pid, &wstatus, 0);
  Outcome outcome;
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  outcome.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  return outcome;
}

std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const auto at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

TEST(ZavExecutable, BadHostOptionExitsTwoWithOneLine) {
  const Outcome o = run_zav({"--frames", "abc"}, false);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "zav: bad value 'abc' for --frames (a whole number, 1 or more)\n");
  EXPECT_TRUE(o.out.empty());
}

TEST(ZavExecutable, HelpAndVersion) {
  const Outcome help = run_zav({"--help"}, false);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("/S"), std::string::npos);
  const Outcome version = run_zav({"--version"}, false);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zav ", 0), 0u);
}

TEST(ZavExecutable, BadProgramOptionPrintsTheUsageWithNoDisplayAtAll) {
  const Outcome o = run_zav({"/X"}, false);
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.out, "Screen Saver Tesh Ver1.0\n\nZAV [option]\n/B BenchMark mode\n/S Speed UP\n");
  EXPECT_TRUE(o.err.empty()) << o.err;
}

TEST(ZavExecutable, AskingTheProgramForHelpAlsoPointsAtTheHostsOptions) {
  for (const char* ask : {"-h", "-help"}) {
    const Outcome o = run_zav({ask}, false);
    EXPECT_EQ(o.status, 255) << ask;
    EXPECT_EQ(o.out, "Screen Saver Tesh Ver1.0\n\nZAV [option]\n/B BenchMark mode\n/S Speed UP\n");
    EXPECT_EQ(o.err, "zav: that was the program's own usage; the host's options are under zav "
                     "--help\n") << ask;
  }
}

TEST(ZavExecutable, NoDisplaySaysSoAndSuggestsHeadless) {
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  const Outcome o = run_zav({"--fast"}, false);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST(ZavExecutable, FastRunsWithTheSameTimeWriteTheSameScreenshot) {
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  const test::TempFolder folder;
  std::string shots[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path shot = folder.path() / ("fast" + std::to_string(i) + ".png");
    const Outcome o = run_zav({"--headless", "--fast", "--time", "2001-12-31 23:58:30", "--frames",
                               "1000", "--screenshot", shot.string(), "--stats"},
                              false);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(last_line(o.err).rfind("1000 frames in ", 0), 0u) << o.err;
    shots[i] = read_file(shot);
  }
  EXPECT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
}

// As a process that a signal ends: a daemon or a shell that sent it sees it end by it.
TEST(ZavExecutable, TerminationSignalsEndARunWithItsShutDownAndThenByTheSignal) {
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const Outcome o = run_zav({"--headless", "--stats"}, false, signal_number);
    EXPECT_EQ(o.signal, signal_number) << o.status << ": " << o.err;
    // The run went through its end: the stats line comes last.
    unsigned frames = 0;
    double run_seconds = 0;
    EXPECT_EQ(std::sscanf(last_line(o.err).c_str(), "%u frames in %lf s", &frames, &run_seconds), 2)
        << o.err;
  }
}

// Under an address-space limit the saver either runs, or says it ran out of memory in one line
// and ends with status 1; too tight a limit stops the loader before zav starts (127). Limits
// from 16 MB up in steps of a quarter megabyte: the tightest that lets zav start have too little
// for the machine.
TEST(ZavExecutable, UnderASmallAddressSpaceLimitItSaysOutOfMemory) {
#if ZAV_TEST_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any such limit";
#else
  if (!have_pattern_files()) GTEST_SKIP() << "no pattern files in " << build_root;
  int out_of_memory = 0;
  const test::TempFolder folder;
  const fs::path err_path = folder.path() / "limit.err";
  // Runs zav with the arguments under the limit; its wait status, standard error in err.
  const auto run_under = [&](rlim_t kilobytes, std::initializer_list<const char*> args,
                             std::string& err) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(err_fd, 2);
      const rlimit limit{kilobytes << 10, kilobytes << 10};
      setrlimit(RLIMIT_AS, &limit);
      std::vector<const char*> argv{ZAV_EXECUTABLE};
      argv.insert(argv.end(), args);
      argv.push_back(nullptr);
      execv(ZAV_EXECUTABLE, const_cast<char* const*>(argv.data()));
      _exit(126);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    err = read_file(err_path);
    return wstatus;
  };
  for (rlim_t kilobytes = 16 << 10; kilobytes <= 48 << 10; kilobytes += 256) {
    std::string err;
    const int wstatus = run_under(kilobytes, {"--headless", "--fast", "--frames", "5"}, err);
    if (!WIFEXITED(wstatus)) {
      // The dynamic loader itself may crash under a limit this tight (setting up thread-local
      // storage), before zav runs: then zav --version, which needs no machine, crashes too.
      std::string version_err;
      const int version_status = run_under(kilobytes, {"--version"}, version_err);
      if (!(WIFEXITED(version_status) && WEXITSTATUS(version_status) == 0)) continue;
    }
    ASSERT_TRUE(WIFEXITED(wstatus)) << kilobytes << " KB: ended by signal " << WTERMSIG(wstatus)
                                    << ": " << err;
    const int status = WEXITSTATUS(wstatus);
    if (status == 127) continue;  // the dynamic loader could not map a library
    if (status == 0) break;       // enough from here on
    EXPECT_EQ(status, 1) << kilobytes << " KB: " << err;
    EXPECT_EQ(err, "zav: out of memory\n") << kilobytes << " KB";
    ++out_of_memory;
  }
  EXPECT_GT(out_of_memory, 0) << "no limit between 16 and 48 MB ran out of memory inside zav";
#endif
}

#endif  // ZAV_EXECUTABLE

}  // namespace
}  // namespace zav::host
