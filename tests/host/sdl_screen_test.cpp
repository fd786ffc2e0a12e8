#include "linux/sdl_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zav::host {
namespace {

// SDL's dummy video driver: a window surface in memory, no display needed.
class SdlScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

uint32_t surface_pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const uint32_t*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x];
}

TEST_F(SdlScreenTest, OwnWindowShowsThePictureAtItsScale) {
  std::vector<uint32_t> picture(640 * 400);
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
  automatic.close();

  options.renderer = Renderer::gpu;
  SdlScreen gpu(options);
  EXPECT_FALSE(gpu.open(error));  // the dummy driver has no OpenGL
  EXPECT_FALSE(error.empty());
}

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
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  HostOptions options;
  options.window_id = 0x400008;
  SdlScreen screen(options);
  std::string error;
  EXPECT_FALSE(screen.open(error));
  EXPECT_FALSE(error.empty());
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace zav::host
