// The two presenters, apart from a run: what reaches the screen, what comes back from it.
#include "host/presenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace zav::host {
namespace {

// Keeps the first pixel of every picture presented, and hands on the keys it is given to
// press at its pumps. Called from the present thread.
struct ListScreen final : Screen {
  std::mutex mutex;
  std::counting_semaphore<> presented{0};  // one release a present
  bool can_open = true;
  std::vector<uint32_t> shown;
  std::vector<uint8_t> keys;  // pressed at the next pump
  bool stopped = false;
  int closes = 0;

  bool open(std::string& error) override {
    if (!can_open) error = "not here";
    return can_open;
  }
  void present(std::span<const uint32_t> picture) override {
    {
      std::lock_guard lock(mutex);
      shown.push_back(picture[0]);
      reached = reaches.empty() || reaches[(shown.size() - 1) % reaches.size()];
    }
    presented.release();
  }
  std::vector<bool> reaches;  // whether each present reaches the display, in turn (empty: all)
  bool reached = true;
  bool last_present_shown() const override { return reached; }
  void present_lines(std::span<const uint32_t> picture,
                     std::span<const uint64_t> versions) override {
    {
      std::lock_guard lock(mutex);
      first_versions.push_back(versions.empty() ? 0 : versions[0]);
    }
    present(picture);
  }
  std::vector<uint64_t> first_versions;  // of each present: line 0's version (0: none given)
  void pump_events(InputSink& input) override {
    std::lock_guard lock(mutex);
    for (uint8_t key : keys) input.key_down(key);
    keys.clear();
  }
  void stop_drawing() override { stopped = true; }
  void close() override { ++closes; }
};

struct Keys final : InputSink {
  std::vector<uint8_t> down;
  void key_down(uint8_t code) override { down.push_back(code); }
  void key_up(uint8_t) override {}
  void type_key(uint16_t) override {}
  void press_break() override {}
  void close_requested() override {}
};

void post(Presenter& presenter, uint32_t pixel, uint64_t frame) {
  presenter.back()[0] = pixel;
  presenter.post(frame);
}

// A presenter started and opened on the screen; null where it did not open.
std::unique_ptr<Presenter> opened(ListScreen& screen, PresentMode mode) {
  auto presenter = make_presenter(screen, mode);
  presenter->start();
  std::string error;
  return presenter->open(error) ? std::move(presenter) : nullptr;
}

TEST(Presenter, TheLinesVersionsGoToTheScreenWithTheirPicture) {
  for (const PresentMode mode : {PresentMode::inline_calls, PresentMode::own_thread}) {
    ListScreen screen;
    const auto presenter = opened(screen, mode);
    ASSERT_NE(presenter, nullptr);
    std::vector<uint64_t> versions(picture_height, 7);
    presenter->post(1, versions);
    presenter->close();
    EXPECT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.first_versions, std::vector<uint64_t>{7});
  }
}

TEST(Presenter, TheLastPicturePostedIsShownAndFramesAreCountedOnce) {
  for (const PresentMode mode : {PresentMode::inline_calls, PresentMode::own_thread}) {
    ListScreen screen;
    const auto presenter = opened(screen, mode);
    ASSERT_NE(presenter, nullptr);
    post(*presenter, 1, 1);
    post(*presenter, 2, 1);  // the same frame again (a new colour)
    post(*presenter, 3, 2);
    presenter->close();
    ASSERT_FALSE(screen.shown.empty());
    EXPECT_EQ(screen.shown.back(), 3u);
    EXPECT_LE(screen.shown.size(), 3u);
    EXPECT_LE(presenter->frames_presented(), 2u);
    EXPECT_GE(presenter->frames_presented(), 1u);
    if (mode == PresentMode::inline_calls) {
      EXPECT_EQ(screen.shown, (std::vector<uint32_t>{1, 2, 3}));
      EXPECT_EQ(presenter->frames_presented(), 2u);
    }
    EXPECT_EQ(screen.closes, 1);
  }
}

TEST(Presenter, OnlyPicturesThatReachedTheDisplayCountAsPresented) {
  for (const PresentMode mode : {PresentMode::inline_calls, PresentMode::own_thread}) {
    ListScreen screen;
    screen.reaches = {false, true, false};
    const auto presenter = opened(screen, mode);
    ASSERT_NE(presenter, nullptr);
    for (uint64_t frame = 1; frame <= 3; ++frame) {
      post(*presenter, static_cast<uint32_t>(frame), frame);
      screen.presented.acquire();  // each shown before the next is posted
    }
    presenter->close();
    EXPECT_EQ(screen.shown, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(presenter->frames_presented(), 1u) << "frames 1 and 3 were dropped";
  }
}

TEST(Presenter, OnItsThreadAWindowThatCannotOpenIsToldLater) {
  ListScreen screen;
  screen.can_open = false;
  const auto presenter = make_presenter(screen, PresentMode::own_thread);
  presenter->start();
  std::string error;
  EXPECT_TRUE(presenter->open(error)) << "the machine goes on while the window opens";
  // The window is tried on the present thread before it ends; then the failure is told.
  presenter->close();
  presenter->open_failed(error);
  EXPECT_EQ(error, "not here");
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_EQ(screen.closes, 1);
}

TEST(Presenter, EventsComeBackInOrderAndNothingIsDrawnAfterStop) {
  for (const PresentMode mode : {PresentMode::inline_calls, PresentMode::own_thread}) {
    ListScreen screen;
    screen.keys = {0x1D, 0x2F, 0x00};
    const auto presenter = opened(screen, mode);
    ASSERT_NE(presenter, nullptr);
    post(*presenter, 1, 1);
    // The picture is on show; on its own thread the screen is pumped right after the present.
    screen.presented.acquire();
    Keys keys;
    presenter->deliver(keys);  // inline: the pump happens here
    presenter->stop_drawing();
    post(*presenter, 9, 2);
    presenter->close();
    presenter->deliver(keys);  // on its own thread: what that pump heard, if not handed on yet
    EXPECT_EQ(keys.down, (std::vector<uint8_t>{0x1D, 0x2F, 0x00}));
    EXPECT_TRUE(screen.stopped);
    EXPECT_NE(screen.shown.back(), 9u) << "the window is left alone after the stop";
  }
}


// A screen whose prepare() or close() hangs until it is let go, as one on a frozen X server does.
struct HangingScreen final : Screen {
  bool hang_in_prepare = false;
  std::binary_semaphore let_go{0};
  std::atomic<bool> closed{false};

  void prepare() override {
    if (hang_in_prepare) let_go.acquire();
  }
  bool open(std::string&) override { return true; }
  void present(std::span<const uint32_t>) override {}
  void pump_events(InputSink&) override {}
  void stop_drawing() override {}
  void close() override {
    if (!hang_in_prepare) let_go.acquire();
    closed = true;
  }
};

TEST(Presenter, OnItsThreadAScreenThatHangsIsLeftBehindOnceTheEndIsAsked) {
  for (const bool in_prepare : {true, false}) {
    HangingScreen screen;
    screen.hang_in_prepare = in_prepare;
    std::atomic<bool> stop{false};
    auto presenter = make_presenter(screen, PresentMode::own_thread, [&] { return stop.load(); });
    if (in_prepare) stop = true;  // the signal comes while the display is being reached
    presenter->start();
    std::string error;
    presenter->open(error);
    stop = true;
    presenter->close();
    EXPECT_TRUE(presenter->screen_abandoned()) << in_prepare;
    EXPECT_FALSE(screen.closed) << in_prepare;
    screen.let_go.release();
    presenter.reset();  // waits for its thread, which now ends
    EXPECT_TRUE(screen.closed) << in_prepare;
  }
}

TEST(Presenter, OnItsThreadASlowCloseIsWaitedForWhileNoEndIsAsked) {
  HangingScreen screen;
  int looks = 0;
  auto presenter = make_presenter(screen, PresentMode::own_thread, [&] {
    if (++looks == 3) screen.let_go.release();  // the screen closes after a while
    return false;
  });
  presenter->start();
  std::string error;
  presenter->open(error);
  presenter->close();
  EXPECT_FALSE(presenter->screen_abandoned());
  EXPECT_TRUE(screen.closed);
  EXPECT_GE(looks, 3);
}

}  // namespace
}  // namespace zav::host
