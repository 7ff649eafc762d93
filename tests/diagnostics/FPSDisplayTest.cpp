#include <gtest/gtest.h>

#include <string>

#include "diagnostics/FPSDisplay.h"
#include "engine/scene/World.h"

namespace {

using Brindle::FPSDisplay;

TEST(FPSDisplay, LabelStripIsTwoPercentOfTheScreenHeight) {
  struct Case {
    int width, height, expected;
  };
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

TEST(FPSDisplay, FrameTimeIsSmoothedTowardTheUnscaledFrameTime) {
  engine::World world;
  auto& display = world.CreateScene("Launcher").CreateObject("Fps").AddComponent<FPSDisplay>();
  world.RunFrame(0.02f);
  EXPECT_FLOAT_EQ(display.deltaTime, 0.002f);
  world.RunFrame(0.02f);
  EXPECT_FLOAT_EQ(display.deltaTime, 0.002f + (0.02f - 0.002f) * 0.1f);
  for (int i = 0; i < 200; ++i) world.RunFrame(0.02f);
  EXPECT_NEAR(display.deltaTime, 0.02f, 1e-5f);
}

}  // namespace
