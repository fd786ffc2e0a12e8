// The frames-per-second overlay: what it measures, where it draws, and that it reaches the
// screen but not the screenshot.
#include "host/fps_overlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "host/run_loop.h"
#include "fake_time.h"
#include "machine/machine.h"
#include "stand_in_program.h"

namespace zav::host {
namespace {

using namespace std::chrono_literals;
using Clock = FpsOverlay::Clock;

constexpr std::size_t picture_pixels = std::size_t{640} * 400;

TEST(FpsOverlay, MeasuresEachFullSecond) {
  const Clock::time_point t0{};
  FpsOverlay fps(t0);
  EXPECT_EQ(fps.text(), "FPS: -");
  for (int i = 0; i < 56; ++i) fps.frame();
  EXPECT_FALSE(fps.tick(t0 + 999ms)) << "no rate before a second has gone by";
  EXPECT_FALSE(fps.rate());
  EXPECT_TRUE(fps.tick(t0 + 1000ms));
  EXPECT_EQ(fps.text(), "FPS: 56.0");
  // The next second counts only its own frames, over the time it really took.
  for (int i = 0; i < 1250; ++i) fps.frame();
  EXPECT_FALSE(fps.tick(t0 + 1500ms));
  EXPECT_TRUE(fps.tick(t0 + 3500ms));
  EXPECT_EQ(fps.text(), "FPS: 500.0");
  // The same rate again: the text stays as it was, nothing new to hand over.
  for (int i = 0; i < 500; ++i) fps.frame();
  EXPECT_FALSE(fps.tick(t0 + 4500ms));
  // A second without frames.
  EXPECT_TRUE(fps.tick(t0 + 5500ms));
  EXPECT_EQ(fps.text(), "FPS: 0.0");
}

TEST(FpsOverlay, DrawsLightTextOnADarkBoxAtTheBottomLeftAndNowhereElse) {
  const Clock::time_point t0{};
  FpsOverlay fps(t0);
  for (int i = 0; i < 56; ++i) fps.frame();
  fps.tick(t0 + 1s);
  const uint32_t background = 0x123456;
  std::vector<uint32_t> picture(picture_pixels, background);
  fps.draw(picture);

  const OverlayBox box = fps_overlay_box(fps.text().size());
  EXPECT_LT(box.x, 16);
  EXPECT_GT(box.y, 360);
  EXPECT_LE(box.y + box.height, 400);
  EXPECT_LE(box.x + box.width, 160) << "a small overlay";
  int text_pixels = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint32_t p = picture[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
      const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
      if (!inside) {
        ASSERT_EQ(p, background) << "outside the box at " << x << "," << y;
      } else {
        ASSERT_TRUE(p == 0x000000 || p == 0xFFFFFF) << x << "," << y;
        text_pixels += p == 0xFFFFFF;
      }
    }
  }
  EXPECT_GT(text_pixels, 100) << "the text is drawn";

  // Different rates draw differently.
  FpsOverlay other(t0);
  for (int i = 0; i < 57; ++i) other.frame();
  other.tick(t0 + 1s);
  std::vector<uint32_t> second(picture_pixels, background);
  other.draw(second);
  EXPECT_NE(picture, second);
}

// Keeps the pictures it is handed.
struct KeepingScreen final : Screen {
  std::mutex mutex;
  std::vector<uint32_t> last;
  int presents = 0;
  bool open(std::string&) override { return true; }
  void present(std::span<const uint32_t> picture) override {
    std::lock_guard lock(mutex);
    last.assign(picture.begin(), picture.end());
    ++presents;
  }
  void pump_events(InputSink&) override {}
  void stop_drawing() override {}
};

TEST(FpsOverlay, ReachesThePresentedPictureButNotTheScreenshot) {
  for (const bool overlay : {false, true}) {
    testing::FakeTime time;
    machine::Machine machine(time.machine(machine::Pacing::real));
    testing::StandInProgram program;
    program.stop_after_frames = 90;  // 1.6 s at the display's rate: one measured second
    KeepingScreen screen;
    RunSettings settings;
    settings.fps_overlay = overlay;
    settings.stop_requested = [] { return false; };
    std::vector<uint32_t> shot;
    settings.screenshot = [&](std::span<const uint32_t> picture, std::string&) {
      shot.assign(picture.begin(), picture.end());
      return true;
    };
    const RunReport report = run_program(machine, program.entry(), settings, &screen);
    ASSERT_EQ(report.status, 0);
    ASSERT_EQ(shot.size(), picture_pixels);
    ASSERT_EQ(screen.last.size(), picture_pixels);

    // The stand-in's picture is black apart from its white lines, which lie above the box.
    const OverlayBox box = fps_overlay_box(std::string("FPS: 56.4").size());
    int white_in_box = 0;
    int white_in_shot_box = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
      for (int x = box.x + 3; x < box.x + box.width / 2; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
        white_in_box += screen.last[i] == 0xFFFFFF;
        white_in_shot_box += shot[i] == 0xFFFFFF;
      }
    }
    EXPECT_EQ(white_in_shot_box, 0) << "never in the screenshot";
    if (overlay) {
      EXPECT_GT(white_in_box, 20) << "the overlay's text in the presented picture";
    } else {
      EXPECT_EQ(white_in_box, 0);
    }
  }
}

}  // namespace
}  // namespace zav::host
