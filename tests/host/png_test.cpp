/*
 * Checks write_png by reading its file back and comparing the pixels, by writing the same picture
 * twice and comparing the bytes, and by making it fail on a folder that does not exist and on too
 * few pixels.
 */
#include "linux/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "png_reader.h"
#include "support/temp_folder.h"

namespace zav::host {
namespace {

TEST(PngWriter, WritesThePixelsAndTheSameFileForTheSamePicture) {
  std::vector<uint32_t> pixels(640 * 400);
  // The multiplier scatters neighbouring values, so a swapped or shifted pixel shows; the mask
  // keeps the top byte zero, as in the pixels read_png returns. Pixel 1 is 0x3779B1.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const test::TempFolder folder;
  const auto a = folder.path() / "a.png", b = folder.path() / "b.png";
  std::string error;
  ASSERT_TRUE(write_png(a, pixels, 640, 400, error)) << error;
  ASSERT_TRUE(write_png(b, pixels, 640, 400, error)) << error;

  const testing::Picture back = testing::read_png(a);
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 400);
  EXPECT_EQ(back.pixels, pixels);

  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(a), bytes(b));
}

TEST(PngWriter, FailureSaysWhyAndLeavesNoFile) {
  std::vector<uint32_t> pixels(4);
  std::string error;
  EXPECT_FALSE(write_png("/no/such/dir/x.png", pixels, 2, 2, error));
  EXPECT_FALSE(error.empty());
  // Cleared so that the next check cannot pass on the first failure's text.
  error.clear();
  const test::TempFolder folder;
  const auto path = folder.path() / "short.png";
  EXPECT_FALSE(write_png(path, pixels, 640, 400, error)) << "fewer pixels than the size";
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zav::host
