// The one run that every host makes (host_main.h), on a stand-in platform that records what the
// core asks of it: refusals before the run, standard output that fails, the screenshot through
// the platform's encoder and writer, one "zav: " on a window's own message, and a sleeper that
// wakes early; the platform's translation of the help and the messages (not of --stats).
#include "host/host_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "stand_in_program.h"

namespace zav::host {
namespace {

using testing::StandInProgram;

// Keeps what the core writes, so a test can compare it whole. Setting fails_with turns the stream
// into one whose writes are lost and whose failure() gives that reason.
struct TextOut final : OutputStream {
  std::string text;
  std::string fails_with;  // a write fails with this, when set
  void write(std::string_view t) override {
    // A failing write adds nothing, so text holds only what got through.
    if (fails_with.empty()) text += t;
  }
  std::string failure() const override { return fails_with; }
};

// A window that cannot be had; it says so with the prefix, as a platform's window may.
struct NoWindow final : Screen {
  // The error already starts with "zav: ", so a core that simply put its own prefix in front would
  // print it twice.
  bool open(std::string& error) override {
    error = "zav: the window to draw in does not exist";
    return false;
  }
  void present(std::span<const uint32_t>) override {}
  void pump_events(InputSink&) override {}
  void stop_drawing() override {}
};

// Answers the core's requests from plain fields that a test sets before the run, and records in
// others what was asked, to be read after it. The writer from output_file() keeps a pointer to
// this object, so the platform must outlive every use of that writer.
struct StandInPlatform final : Platform {
  TextOut out_, err_;
  // Handed over as the problem in output_file(); empty means that the target can be written.
  std::string target_problem;
  int screens_made = 0;
  std::vector<std::string> written;  // paths
  // Left empty except in the sleeper test, which runs at real pace.
  Sleeper sleep;
  int runs_over = 0;
  // -1 is a status that no test expects, so a run_over() that never came cannot pass for a
  // success.
  int status_over = -1;
  bool had_report = false;
  uint64_t frames_over = 0;
  Translation translate;

  OutputStream& out() override { return out_; }
  Translation translation() const override { return translate; }
  OutputStream& err() override { return err_; }
  std::string help_addendum() const override { return "[the platform's own]\n"; }
  DataSource default_data() override { return {}; }
  Sleeper sleeper() override { return sleep; }
  std::unique_ptr<Screen> make_screen(const HostOptions&) override {
    ++screens_made;
    return std::make_unique<NoWindow>();
  }
  OutputFile output_file(const std::filesystem::path& path) override {
    // The path is captured by value, because the writer may be called after the reference passed
    // in has gone.
    return {target_problem, [this, path](std::span<const uint8_t>) {
              written.push_back(path.string());
              // The path is noted even when the write fails. Only the file name selects the
              // failure, and an empty string means success.
              return path.filename() == "full.png" ? std::string("No space left on device")
                                                   : std::string();
            }};
  }
  std::string encode_png(std::span<const uint32_t> picture, std::vector<uint8_t>& png) override {
    // Eight bytes stand for an encoded picture of full size and none for any other size. They need
    // not be a real PNG, as the writer above ignores its bytes.
    png.assign(picture.size() == picture_pixels ? 8 : 0, 0x89);
    return {};
  }
  std::function<bool()> stop_requested() override {
    return [] { return false; };
  }
  // The window opened on this thread: its failure is known at the first frame.
  PresentMode present_mode() const override { return PresentMode::inline_calls; }
  void run_over(int status, const RunReport* report) override {
    ++runs_over;
    status_over = status;
    had_report = report != nullptr;
    // The count is copied during the call, so no test has to hold on to the report. With no report
    // it stays 0.
    if (report != nullptr) frames_over = report->frames;
  }
};

int run(StandInPlatform& platform, const std::vector<std::string>& args,
        StandInProgram& program) {
  return host_main(args, program.entry(), platform);
}

TEST(HostMain, RefusalsComeBeforeTheRunWithOneLineAndTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string target_problem;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--bogus"}, "", 2, "zav: unknown option '--bogus' (see zav --help)\n"},
      {{"--screenshot", "dir/shot.png"}, "its folder dir is not a folder", 1,
       "zav: cannot write the screenshot dir/shot.png: its folder dir is not a folder\n"},
  };
  for (const Case& c : cases) {
    StandInPlatform platform;
    platform.target_problem = c.target_problem;
    StandInProgram program;
    EXPECT_EQ(run(platform, c.args, program), c.status) << c.args[0];
    EXPECT_EQ(platform.err_.text, c.err);
    EXPECT_EQ(program.frames_shown, 0) << "no run";
    EXPECT_EQ(platform.screens_made, 0);
    // A refusal still ends in exactly one run_over(), with the exit status but a null report.
    EXPECT_EQ(platform.runs_over, 1);
    EXPECT_EQ(platform.status_over, c.status);
    EXPECT_FALSE(platform.had_report);
  }
}

TEST(HostMain, HelpCarriesThePlatformsAddendumAndAFailedStandardOutputEndsWithOne) {
  StandInPlatform platform;
  StandInProgram program;
  EXPECT_EQ(run(platform, {"--help"}, program), 0);
  EXPECT_EQ(platform.out_.text, help_text() + "[the platform's own]\n");
  EXPECT_TRUE(platform.err_.text.empty());

  StandInPlatform full;
  // The reason given here must come back in the message on standard error, and the status becomes
  // 1.
  full.out_.fails_with = "No space left on device";
  EXPECT_EQ(run(full, {"--version"}, program), 1);
  EXPECT_EQ(full.err_.text, "zav: cannot write to standard output: No space left on device\n");
  EXPECT_EQ(full.status_over, 1);
}

TEST(HostMain, TheScreenshotGoesThroughThePlatformsEncoderAndWriter) {
  StandInPlatform platform;
  StandInProgram program;
  EXPECT_EQ(run(platform, {"--headless", "--fast", "--frames", "3", "--screenshot", "shot.png"},
                program),
            0);
  // Comparing the whole list also shows that the writer was called just once.
  EXPECT_EQ(platform.written, std::vector<std::string>{"shot.png"});
  EXPECT_TRUE(platform.err_.text.empty()) << platform.err_.text;
  EXPECT_EQ(platform.runs_over, 1);
  EXPECT_TRUE(platform.had_report);
  EXPECT_EQ(platform.frames_over, 3u);

  StandInPlatform full;
  // The name full.png makes the writer fail, so the status is 1 although the same three frames
  // succeeded above.
  EXPECT_EQ(run(full, {"--headless", "--fast", "--frames", "3", "--screenshot", "full.png"},
                program),
            1);
  EXPECT_EQ(full.err_.text, "zav: cannot write the screenshot full.png: No space left on device\n");
}

TEST(HostMain, AWindowsOwnMessageCarriesOnePrefix) {
  StandInPlatform platform;
  StandInProgram program;
  // Without --headless the core asks the platform for a screen, and NoWindow refuses to open.
  EXPECT_EQ(run(platform, {"--fast", "--frames", "3"}, program), 1);
  EXPECT_EQ(platform.screens_made, 1);
  EXPECT_EQ(platform.err_.text, "zav: cannot open a window: the window to draw in does not exist\n");
}

TEST(HostMain, ThePlatformsTranslationReachesTheHelpAndEveryMessageButTheStats) {
  // The keys are the English formats. Numbered conversions let a translation reorder its
  // arguments: the value 'x' comes first and --frames second, yet %2$s prints --frames before 'x'.
  const std::map<std::string, std::string> japanese = {
      {"unknown option '%s' (see zav --help)", "不明なオプション '%s' です"},
      {"Host options:", "ホストのオプション:"},
      {"cannot open a window: %s", "ウィンドウを開けません: %s"},
      {"bad value '%s' for %s (%s)", "%2$s の値 '%1$s' が正しくありません (%3$s)"},
      {"a whole number, 1 or more", "1 以上の整数"},
  };
  // The pointers returned lead into the map, which is const and outlives every run below. A text
  // without an entry comes back in English, as the window's own message does.
  const Translation translate = [&japanese](const char* english) {
    const auto found = japanese.find(english);
    return found == japanese.end() ? english : found->second.c_str();
  };
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  };
  const Case cases[] = {
      {{"--bogus"}, "", "zav: 不明なオプション '--bogus' です\n"},
      {{"--frames", "x"}, "", "zav: --frames の値 'x' が正しくありません (1 以上の整数)\n"},
      {{"--fast", "--frames", "3"}, "",
       "zav: ウィンドウを開けません: the window to draw in does not exist\n"},
      {{"--help"}, "\nホストのオプション:\n", ""},
  };
  for (const Case& c : cases) {
    StandInPlatform platform;
    platform.translate = translate;
    StandInProgram program;
    run(platform, c.args, program);
    // Only the translated heading is looked for in the long help. An empty out is found at
    // position 0, so the other cases rest on the err comparison.
    EXPECT_NE(platform.out_.text.find(c.out), std::string::npos) << c.args[0];
    EXPECT_EQ(platform.err_.text, c.err) << c.args[0];
  }
  // The stats line is read by scripts: English whatever the language.
  StandInPlatform platform;
  // Every lookup yields "?", so a stats line that went through the translation would lose the
  // words sought below.
  platform.translate = [](const char*) { return "?"; };
  StandInProgram program;
  EXPECT_EQ(run(platform, {"--headless", "--fast", "--frames", "2", "--stats"}, program), 0);
  EXPECT_NE(platform.err_.text.find("2 frames in "), std::string::npos) << platform.err_.text;
}

// Nanoseconds on the steady clock, the same scale on which the sleeper below reads its deadlines.
int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TEST(HostMain, ASleeperThatWakesEarlyIsAskedAgainUntilTheDeadline) {
  // Every first call for a deadline returns at once, as a browser's timer that drops the
  // fraction of a millisecond does; the next sleeps as asked.
  std::map<int64_t, int> calls;  // per deadline
  std::map<int64_t, bool> reached;
  StandInPlatform platform;
  platform.sleep = [&](int64_t deadline_ns) {
    // For a deadline D the first call makes the count 1 and returns at once; the second makes it 2
    // and sleeps until D.
    if (++calls[deadline_ns] > 1) {
      std::this_thread::sleep_until(
          std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline_ns)));
    }
    // Each call overwrites the entry, so what remains is whether the last call for that deadline
    // reached it.
    reached[deadline_ns] = steady_now_ns() >= deadline_ns;
  };
  StandInProgram program;
  EXPECT_EQ(run(platform, {"--headless", "--frames", "4"}, program), 0);
  // With no calls recorded the loop below would check nothing and pass.
  ASSERT_FALSE(calls.empty()) << "the real clock sleeps";
  for (const auto& [deadline, count] : calls) {
    EXPECT_GE(count, 2) << "woken early, asked again";
    EXPECT_TRUE(reached[deadline]) << "the last call for a deadline reached it";
  }
}

}  // namespace
}  // namespace zav::host
