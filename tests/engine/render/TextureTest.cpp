/*
 * Checks texture loading from PNG files, which is cached by path, and partial updates of textures
 * built in memory. The first test writes its own small picture to a temporary directory and reads
 * it back; the second starts from raw pixels and pushes blocks past the edges.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Image;

Image Checker() {
  Image image{3, 2, {}};
  for (int i = 0; i < 6; ++i) {
    // The largest product is 5 * 40 = 200, so the value fits a byte; i = 2 gives the pixel 80,
    // 175, 7, 102.
    const auto v = static_cast<std::uint8_t>(i * 40);
    image.rgba.insert(image.rgba.end(),
                      {v, static_cast<std::uint8_t>(255 - v), 7, static_cast<std::uint8_t>(100 + i)});
  }
  return image;
}

TEST(Texture, LoadsArePathCachedAndFailuresLoggedOnce) {
  testsupport::TempDir dir;
  ASSERT_TRUE(engine::WritePng(dir.Path() / "t.png", Checker()));
  const engine::Texture* texture = engine::Texture::Load(dir.Path() / "t.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  EXPECT_EQ(engine::Texture::Load(dir.Path() / "." / "t.png"), texture);

  // Capturing starts before both failing loads, so a count of 1 means the second one stayed
  // silent.
  engine::LogCapture log;
  EXPECT_EQ(engine::Texture::Load(dir.Path() / "none.png"), nullptr);
  EXPECT_EQ(engine::Texture::Load(dir.Path() / "none.png"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "none.png"));
}

TEST(Texture, UpdatesAreClippedToThePicture) {
  auto texture = engine::Texture::FromImage("t", Image{2, 2, std::vector<std::uint8_t>(16, 0)});
  const std::uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  texture->Update(1, 1, 2, 2, red);  // hangs over the right and bottom edges
  EXPECT_EQ(texture->Pixels().Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(texture->Pixels().Pixel(0, 0), 0u);
  texture->Update(-5, -5, 2, 2, red);  // entirely outside: nothing
  EXPECT_EQ(texture->Pixels().Pixel(0, 0), 0u);
  engine::LogCapture log;
  // A 5x5 picture needs 5 * 5 * 4 = 100 bytes; with 3 the result is still an object, but one of
  // width 0.
  auto bad = engine::Texture::FromImage("bad", Image{5, 5, std::vector<std::uint8_t>(3)});
  EXPECT_EQ(bad->Width(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad"));
}

}  // namespace
