/*
 * Opens real windows on SDL's in-memory dummy driver and checks what reaches the surface, how a
 * renderer is chosen and what input does to a run. The drawing tests go through open, then
 * present, then read pixels straight from the window surface. The input test builds SDL events by
 * hand, pushes them into SDL's own queue and lets pump_events turn them into calls on a recording
 * sink. Tests of failure ask for a false return together with a filled error text.
 */
#include "linux/sdl_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zav::host {
namespace {

// SDL's dummy video driver: a window surface in memory, no display needed.
class SdlScreenTest : public ::testing::Test {
 protected:
  // The driver name has to be in the environment before a test opens its screen, because SDL reads
  // it when its video part starts.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

uint32_t surface_pixel(SDL_Surface* s, int x, int y) {
  // The pitch is in bytes and may include padding after each row, so the row step is pitch / 4
  // pixels of 32 bits, not the width.
  return static_cast<const uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x];
}

TEST_F(SdlScreenTest, OwnWindowShowsThePictureAtItsScale) {
  std::vector<uint32_t> picture(640 * 400);
  // The factor is odd and there are fewer than 2^24 pixels, so every pixel gets its own 24-bit
  // value and a shifted or swapped pixel cannot match by chance.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 40503u) & 0xFFFFFF;

  HostOptions options;
  options.scale = 2;
  SdlScreen screen(options);
  std::string error;
  ASSERT_TRUE(screen.open(error)) << error;
  screen.present(picture);
  SDL_Surface* s = screen.surface();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 1280);
  ASSERT_EQ(s->h, 800);
  // Steps of 37 and 29 sample the picture instead of testing all 256000 pixels. At scale 2 each
  // picture pixel covers a 2 x 2 block, whose top left and bottom right are compared. The mask
  // drops the top byte, which carries no colour.
  for (int y = 0; y < 400; y += 37) {
    for (int x = 0; x < 640; x += 29) {
      const uint32_t want = picture[static_cast<std::size_t>(y) * 640 + x];
      ASSERT_EQ(surface_pixel(s, 2 * x, 2 * y) & 0xFFFFFF, want);
      ASSERT_EQ(surface_pixel(s, 2 * x + 1, 2 * y + 1) & 0xFFFFFF, want);
    }
  }
}

TEST_F(SdlScreenTest, CrtAspectMakesTheWindowFourByThree) {
  HostOptions options;
  options.scale = 1;
  options.aspect = Aspect::crt;
  SdlScreen screen(options);
  std::string error;
  ASSERT_TRUE(screen.open(error)) << error;
  screen.present(std::vector<uint32_t>(640 * 400, 0x123456));
  ASSERT_NE(screen.surface(), nullptr);
  EXPECT_EQ(screen.surface()->w, 640);
  EXPECT_EQ(screen.surface()->h, 480);
  EXPECT_EQ(screen.picture_rect(), (PictureRect{0, 0, 640, 480}));
  // One colour throughout keeps its value when 400 lines are stretched to 480, so the last pixel
  // shows that the picture reaches the far corner.
  EXPECT_EQ(surface_pixel(screen.surface(), 639, 479) & 0xFFFFFF, 0x123456u);
}

TEST_F(SdlScreenTest, AutomaticTakesTheSurfaceWithoutAGpuAndGpuAloneFailsWithAReason) {
  HostOptions options;
  SdlScreen automatic(options);
  std::string error;
  ASSERT_TRUE(automatic.open(error)) << error;
  automatic.present(std::vector<uint32_t>(640 * 400, 0x123456));
  EXPECT_FALSE(automatic.on_gpu());
  ASSERT_NE(automatic.surface(), nullptr);
  // Without this the first window would stay open until the end of the test, beside the second
  // screen.
  automatic.close();

  options.renderer = Renderer::gpu;
  SdlScreen gpu(options);
  EXPECT_FALSE(gpu.open(error));  // the dummy driver has no OpenGL
  EXPECT_FALSE(error.empty());
}

// What the window's events did to the run, in order.
struct Record final : InputSink {
  // Calls are kept as text in one list, so a single comparison checks their kind, code and order.
  std::vector<std::string> calls;
  void key_down(uint8_t code) override { calls.push_back("down " + std::to_string(code)); }
  void key_up(uint8_t code) override { calls.push_back("up " + std::to_string(code)); }
  void type_key(uint16_t key) override { calls.push_back("type " + std::to_string(key)); }
  void press_break() override { calls.push_back("break"); }
  void close_requested() override { calls.push_back("close"); }
};

SDL_Event key(Uint32 type, SDL_Scancode scancode) {
  SDL_Event e{};
  // SDL_Event is a union whose members all begin with the type, so setting it here also sets
  // e.type. The zeroed rest means no repeat and no modifiers.
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  return e;
}

SDL_Event text(const char* typed) {
  SDL_Event e{};
  e.text.type = SDL_TEXTINPUT;
  // The text field is a fixed array inside the event; snprintf cuts longer input to fit and always
  // ends it with a zero.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
  return e;
}

SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event of_type(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The window's keys, buttons, wheel and pointer reach the host's input rules.
TEST_F(SdlScreenTest, InputFollowsTheHostsRules) {
  struct Case {
    bool end_on_input;
    std::vector<SDL_Event> events;
    std::vector<std::string> calls;
  };
  // In the first case 7521 is 0x1D61: key code 0x1D (29) in the high byte and the character 'a'
  // (0x61) in the low one. The code comes from the key event, the character from the text event.
  // With end_on_input set, releases, text and the GUI key alone do nothing, while a key press,
  // button press or wheel turn asks to close. A first motion and a drift of 4 pixels are
  // tolerated; going on to (200, 95) is not.
  const Case cases[] = {
      {false,
       {key(SDL_KEYDOWN, SDL_SCANCODE_A), text("a"), key(SDL_KEYUP, SDL_SCANCODE_A),
        of_type(SDL_MOUSEBUTTONDOWN), of_type(SDL_MOUSEWHEEL), motion(0, 0), motion(500, 300)},
       {"down 29", "type 7521", "up 29"}},
      {true, {key(SDL_KEYUP, SDL_SCANCODE_A), text("a"), key(SDL_KEYDOWN, SDL_SCANCODE_LGUI),
              key(SDL_KEYDOWN, SDL_SCANCODE_A)},
       {"close"}},
      {true, {of_type(SDL_MOUSEBUTTONUP), of_type(SDL_MOUSEBUTTONDOWN)}, {"close"}},
      {true, {of_type(SDL_MOUSEWHEEL)}, {"close"}},
      {true, {motion(200, 100), motion(204, 104)}, {}},
      {true, {motion(200, 100), motion(204, 104), motion(200, 95)}, {"close"}},
  };
  for (const Case& c : cases) {
    HostOptions options;
    options.end_on_input = c.end_on_input;
    SdlScreen screen(options);
    std::string error;
    ASSERT_TRUE(screen.open(error)) << error;
    Record before;
    // Events from opening the window go to a separate record, so that they cannot mix with the
    // calls under test.
    screen.pump_events(before);  // what the window brought with it
    // The loop copies each event because SDL_PushEvent takes a non-const pointer. It returns 1
    // only when the event was queued; 0 means that a filter dropped it.
    for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    Record run;
    screen.pump_events(run);
    EXPECT_EQ(run.calls, c.calls) << c.events.size() << " events, end on input " << c.end_on_input;
  }
}

// The AMD name contains "LLVM" although it is a GPU, so that word alone must not decide. An empty
// name does not count as software.
TEST(SoftwareRasteriser, TellsMesasCpuRenderersFromGpus) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& [name, software] : cases) EXPECT_EQ(software_rasteriser(name), software) << name;
}

TEST_F(SdlScreenTest, ForeignWindowWithoutADisplayFailsWithAReason) {
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the pointer that getenv returned.
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  HostOptions options;
  options.window_id = 0x400008;
  SdlScreen screen(options);
  std::string error;
  EXPECT_FALSE(screen.open(error));
  EXPECT_FALSE(error.empty());
  // The checks above are EXPECT, not ASSERT, so this line is reached even when they fail. A
  // variable that was not set before stays unset.
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace zav::host
