// Writes what each way of scaling puts on a 1920 x 1080 screen, as crops for the documentation:
//
//   scaling_crops SCREENSHOT.png OUT_FOLDER X Y WIDTH HEIGHT
//
// The 640 x 400 screenshot is scaled full screen as the window surface path scales it (the
// end-to-end check compares that with a real screen), and a crop of WIDTH x HEIGHT screen
// pixels whose top left shows the picture's pixel X, Y is written as scaling-sharp.png,
// scaling-integer.png and scaling-nearest.png.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/picture_scaling.h"
#include "linux/png_writer.h"
#include "png_reader.h"

int main(int argc, char** argv) {
  using namespace zav::host;
  if (argc != 7) {
    std::fprintf(stderr, "usage: scaling_crops SCREENSHOT.png OUT_FOLDER X Y WIDTH HEIGHT\n");
    return 2;
  }
  const auto shot = testing::read_png(argv[1]);
  if (shot.width != picture_width || shot.height != picture_height) {
    std::fprintf(stderr, "scaling_crops: %s is no 640 x 400 PNG\n", argv[1]);
    return 2;
  }
  const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
  const int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  constexpr int screen_w = 1920, screen_h = 1080;
  const std::pair<Scaling, const char*> ways[] = {
      {Scaling::sharp, "sharp"}, {Scaling::integer, "integer"}, {Scaling::nearest, "nearest"}};
  for (const auto& [scaling, name] : ways) {
    std::vector<uint32_t> screen(static_cast<std::size_t>(screen_w) * screen_h);
    const PictureRect rect = place_picture(screen_w, screen_h, Aspect::square, scaling);
    fill_outside(screen.data(), screen_w, screen_w, screen_h, rect, 0);
    PictureScaler scaler(scaling);
    scaler.draw(shot.pixels, screen.data(), screen_w, rect);
    const int left = rect.x + x0 * rect.width / picture_width;
    const int top = rect.y + y0 * rect.height / picture_height;
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || left + w > screen_w || top + h > screen_h) {
      std::fprintf(stderr, "scaling_crops: the crop is not inside 1920 x 1080\n");
      return 2;
    }
    std::vector<uint32_t> crop;
    for (int y = top; y < top + h; ++y) {
      const auto row = screen.begin() + static_cast<std::ptrdiff_t>(y) * screen_w;
      crop.insert(crop.end(), row + left, row + left + w);
    }
    const std::string path = std::string(argv[2]) + "/scaling-" + name + ".png";
    std::string error;
    if (!write_png(path, crop, w, h, error)) {
      std::fprintf(stderr, "scaling_crops: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
