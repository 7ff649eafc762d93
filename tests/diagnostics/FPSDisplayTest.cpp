/*
 * Checks the frame rate label in two ways: its layout, text and smoothing as plain numbers, and
 * its drawing as pixels in an offscreen context. Running frames on the world moves the smoothed
 * time, while rendering a frame draws the label, so the drawing test does the first before the
 * second.
 */
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/FPSDisplay.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/PumpFrames.h"

namespace {

using Brindle::FPSDisplay;

TEST(FPSDisplay, LabelStripIsTwoPercentOfTheScreenHeight) {
  struct Case {
    int width, height, expected;
  };
  // Two percent is cut down, not rounded: 1080 gives 21.6 and so 21, 1920 gives 38.4 and so 38.
  // Height 49 gives 0.98 and so an empty strip; 50 is the first height to reach 1.
  const Case cases[] = {{1920, 1080, 21}, {1080, 1920, 38}, {320, 49, 0}, {800, 50, 1}};
  for (const Case& c : cases) {
    const FPSDisplay::Layout layout = FPSDisplay::LabelLayout(c.width, c.height);
    EXPECT_EQ(layout.fontSize, c.expected) << c.height;
    EXPECT_EQ(layout.rect.height, static_cast<float>(c.expected)) << c.height;
    EXPECT_EQ(layout.rect.width, static_cast<float>(c.width));
    EXPECT_EQ(layout.rect.x, 0.0f);
    EXPECT_EQ(layout.rect.y, 0.0f);
  }
}

// The rate is the inverse of the time: 0.0333 s gives 30.03, shown as 30. A time of zero must show
// 0 fps and not the result of a division by zero.
TEST(FPSDisplay, LabelShowsMillisecondsToATenthAndWholeFrames) {
  struct Case {
    float deltaTime;
    const char* label;
  };
  const Case cases[] = {
      {1.0f / 60.0f, "16.7 ms (60 fps)"},
      {0.05f, "50.0 ms (20 fps)"},
      {0.0333f, "33.3 ms (30 fps)"},
      {0.0f, "0.0 ms (0 fps)"},  // before the smoothed time has moved
  };
  for (const Case& c : cases) EXPECT_EQ(FPSDisplay::FormatLabel(c.deltaTime), c.label) << c.deltaTime;
}

// Each frame closes a tenth of the gap. From 0 toward 0.02 the first step gives 0.002, the second
// 0.0038; after 200 more the rest of the gap is far below the tolerance.
TEST(FPSDisplay, FrameTimeIsSmoothedTowardTheUnscaledFrameTime) {
  engine::World world;
  auto& display = world.CreateScene("Launcher").CreateObject("Fps").AddComponent<FPSDisplay>();
  world.RunFrame(0.02f);
  EXPECT_FLOAT_EQ(display.deltaTime, 0.002f);
  world.RunFrame(0.02f);
  EXPECT_FLOAT_EQ(display.deltaTime, 0.002f + (0.02f - 0.002f) * 0.1f);
  testsupport::RunFrames(world, 200, 0.02f);
  EXPECT_NEAR(display.deltaTime, 0.02f, 1e-5f);
}

TEST(FPSDisplay, DrawsAGreenLabelInTheTopStripOfTheScreen) {
  // The height of 1080 gives the 21-pixel strip that the row limits below rely on.
  auto context = testsupport::MakeHiddenContext(240, 1080);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
  // A black background leaves the label as the source of green pixels.
  scene.CreateObject("Camera").AddComponent<engine::Camera>().clearColor = engine::Color{0, 0, 0, 1};
  const FPSDisplay& display = scene.CreateObject("Fps").AddComponent<FPSDisplay>();
  testsupport::RunFrames(world, 5, 1.0f / 60.0f);
  renderer.RenderFrame(world);
  const engine::Image image = renderer.ReadPixels();
  ASSERT_EQ(image.height, 1080);

  // The pixel is packed with red in the top byte, then green, then blue; the lowest byte is
  // ignored. The limits drop the dim edges of the glyphs.
  const auto isGreen = [&](int x, int y) {
    const std::uint32_t p = image.Pixel(x, y);
    const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xFF),
              b = static_cast<int>((p >> 8) & 0xFF);
    return g > 100 && r < 60 && b < 60;
  };
  // Descenders may hang a few pixels below the strip; nothing is drawn further down.
  int inStrip = 0, below = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Rows 0 to 20 are the strip, rows 21 to 29 count for neither side, and rows 30 to 79 must
      // hold no green.
      if (y < 21) inStrip += isGreen(x, y) ? 1 : 0;
      if (y >= 30) below += isGreen(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(inStrip, 20) << "the label's glyphs are green and in the 21-pixel strip";
  EXPECT_EQ(below, 0);

  // Once the smoothed time has settled and its glyphs are cached, drawing the label every frame
  // allocates nothing ("16.7 ms (60 fps)" is too long for a string's inline buffer).
  testsupport::RunFrames(world, 300, 1.0f / 60.0f);
  ASSERT_EQ(FPSDisplay::FormatLabel(display.deltaTime), "16.7 ms (60 fps)");
  // One render outside the count, so that work done once for this text is over before the scope
  // opens.
  renderer.RenderFrame(world);
  testsupport::AllocationScope scope;
  for (int i = 0; i < 3; ++i) renderer.RenderFrame(world);
  EXPECT_EQ(scope.OwnCount(), 0u) << "the GL driver's allocations aside";
}

}  // namespace
