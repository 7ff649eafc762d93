/*
 * Checks writing and reading PNG files through temporary folders. A good picture must come back
 * byte for byte, while failures return false, name the file and leave no half-valid result: a
 * failed write keeps the old file, a failed read empties the picture.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Image;

// Gives six different pixels, so a swapped row, column or channel shows up. The last, i = 5, is
// 200, 55, 7, 105.
Image Checker() {
  Image image{3, 2, {}};
  for (int i = 0; i < 6; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 40);
    image.rgba.insert(image.rgba.end(),
                      {v, static_cast<std::uint8_t>(255 - v), 7, static_cast<std::uint8_t>(100 + i)});
  }
  return image;
}

TEST(Image, PngRoundTripKeepsEveryByteAndTopRowFirst) {
  testsupport::TempDir dir;
  const Image image = Checker();
  ASSERT_TRUE(engine::WritePng(dir.Path() / "c.png", image));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "c.png.part"));
  Image back;
  ASSERT_TRUE(engine::ReadPng(dir.Path() / "c.png", back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, image.rgba);
  // Pixel packs red into the top byte and alpha into the lowest: 0, 255, 7, 100 is 0x00FF0764.
  EXPECT_EQ(back.Pixel(0, 0), 0x00FF0764u);
  EXPECT_EQ(back.Pixel(2, 1), 0xC8370769u);
  EXPECT_EQ(back.Pixel(3, 0), 0u);  // outside
  EXPECT_EQ(back.Pixel(-1, 0), 0u);
}

TEST(Image, FailedWritesNameTheFileAndKeepTheOldOne) {
  testsupport::TempDir dir;
  const std::filesystem::path path = dir.Path() / "keep.png";
  ASSERT_TRUE(engine::WritePng(path, Checker()));
  const auto sizeBefore = std::filesystem::file_size(path);

  engine::LogCapture log;
  std::string error;
  // A 4 x 4 picture needs 64 bytes, and this one has 10.
  Image broken{4, 4, std::vector<std::uint8_t>(10)};  // pixels do not match the size
  EXPECT_FALSE(engine::WritePng(path, broken, &error));
  EXPECT_NE(error.find("keep.png"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
  EXPECT_FALSE(engine::WritePng(path, Image{}, &error));

  const std::filesystem::path nowhere = dir.Path() / "missing" / "folder" / "x.png";
  EXPECT_FALSE(engine::WritePng(nowhere, Checker(), &error));
  EXPECT_NE(error.find(nowhere.string()), std::string::npos);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "x.png"));
}

TEST(Image, UnreadableFilesAreLoggedAndLeaveAnEmptyImage) {
  testsupport::TempDir dir;
  std::ofstream(dir.Path() / "junk.png") << "not a picture";
  engine::LogCapture log;
  // Starts with pixels in it, so Empty() below shows that the failed read cleared them.
  Image out = Checker();
  EXPECT_FALSE(engine::ReadPng(dir.Path() / "junk.png", out));
  EXPECT_TRUE(out.Empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "junk.png"));
  EXPECT_FALSE(engine::ReadPng(dir.Path() / "absent.png", out));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "absent.png"));
}

}  // namespace
