/*
 * Renders labels through the fixture's camera and judges them by the yellow pixels in the finished
 * frame: how many there are and how far they reach from left to right. Each test puts a label five
 * units along z, draws a frame, changes something and draws again. The counting helper overwrites
 * its range on each call, so earlier bounds must be copied before the next frame.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/visual/TextLabel.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using rendertest::At;

class WorldTextTest : public rendertest::RenderFixture {};

// Counts the strongly yellow pixels and gives their leftmost and rightmost columns. Without a
// match minX stays at the frame width and maxX at -1, so the range is meaningful only when the
// count is above 0.
int CountYellow(const engine::Image& frame, int& minX, int& maxX) {
  int count = 0;
  minX = frame.width;
  maxX = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const rendertest::Rgba p = At(frame, x, y);
      // Limits instead of exact values let slightly blended pixels count too: 230, 230, 40 passes.
      if (p.r > 200 && p.g > 200 && p.b < 60) {
        ++count;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
  }
  return count;
}

TEST_F(WorldTextTest, LabelShowsPixelsOfItsColourAroundItsPosition) {
  AddCamera();
  engine::SceneObject& object = scene.CreateObject("Score");
  object.GetTransform().SetPosition({0, 0, 5});
  auto& label = object.AddComponent<engine::TextLabel>();
  label.SetText("第12关");
  label.size = 1.0f;
  label.color = engine::Color{1, 1, 0, 1};
  const engine::Image frame = Frame();
  int minX = 0, maxX = 0;
  EXPECT_GT(CountYellow(frame, minX, maxX), 300);
  EXPECT_LT(minX, Width / 2);
  EXPECT_GT(maxX, Width / 2) << "centred on the object";
  EXPECT_GE(renderer->DrawCalls(), 1);

  label.alignment = engine::LabelAlignment::Left;  // starts at the object's origin
  const engine::Image left = Frame();
  CountYellow(left, minX, maxX);
  EXPECT_GE(minX, Width / 2 - 2);

  object.SetActive(false);
  const engine::Image hidden = Frame();
  EXPECT_EQ(CountYellow(hidden, minX, maxX), 0);
}

TEST_F(WorldTextTest, BillboardsTurnToTheCameraWhileOtherLabelsKeepTheirObjectsFacing) {
  AddCamera();
  engine::SceneObject& object = scene.CreateObject("Score");
  object.GetTransform().SetPosition({0, 0, 5});
  object.GetTransform().SetLocalEulerAngles({0, 90, 0});  // edge-on to the camera
  auto& label = object.AddComponent<engine::TextLabel>();
  label.SetText("100");
  label.color = engine::Color{1, 1, 0, 1};
  int minX = 0, maxX = 0;
  EXPECT_LT(CountYellow(Frame(), minX, maxX), 20) << "an edge-on label is (almost) invisible";
  label.billboard = true;
  EXPECT_GT(CountYellow(Frame(), minX, maxX), 300);
}

// A label keeps its quads between frames; every change to what they are made from shows in the
// very next frame.
TEST_F(WorldTextTest, AKeptLabelShowsEachChangeInTheNextFrame) {
  AddCamera();
  engine::SceneObject& holder = scene.CreateObject("Holder");
  engine::SceneObject& object = holder.CreateChild("Score");
  object.GetTransform().SetPosition({0, 0, 5});
  auto& label = object.AddComponent<engine::TextLabel>();
  label.SetText("1");
  label.color = engine::Color{1, 1, 0, 1};
  int minX = 0, maxX = 0;
  CountYellow(Frame(), minX, maxX);
  CountYellow(Frame(), minX, maxX);  // kept from here on
  // The steps below capture these by reference. The width stays that of the text "1" throughout,
  // while left moves on after each step that leaves yellow pixels.
  int width = maxX - minX;
  int left = minX;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<bool(int count, int minX, int maxX)> shows;
  };
  // Steps run in order and build on each other: the parent's move to x = -2 meets a child already
  // at x = 1, so the label lands at x = -1, left of where the step before put it.
  const Step steps[] = {
      {"a longer text", [&] { label.SetText("1000"); },
       [&](int, int lo, int hi) { return hi - lo > 2 * width; }},
      {"a moved object",
       [&] {
         object.GetTransform().SetPosition({1, 0, 5});
       },
       [&](int, int lo, int) { return lo > left + 20; }},
      {"a moved parent",
       [&] {
         holder.GetTransform().SetPosition({-2, 0, 0});
       },
       [&](int, int lo, int) { return lo < left - 20; }},
      {"a bigger size", [&] { label.size = 2.0f; }, [&](int, int lo, int hi) { return hi - lo > 3 * width; }},
      {"another colour",
       [&] {
         label.color = engine::Color{0, 1, 1, 1};
       },
       [](int n, int, int) { return n == 0; }},
      {"the colour back",
       [&] {
         label.color = engine::Color{1, 1, 0, 1};
       },
       [](int n, int, int) { return n > 0; }},
  };
  for (const Step& step : steps) {
    const int beforeMin = minX;
    const int beforeMax = maxX;
    step.change();
    const int count = CountYellow(Frame(), minX, maxX);
    EXPECT_TRUE(step.shows(count, minX, maxX))
        << step.what << ": " << count << " pixels from " << minX << " to " << maxX << " (before " << beforeMin
        << " to " << beforeMax << ")";
    // After the cyan step the count is 0 and minX equals the frame width, which is no position to
    // compare with.
    if (count > 0) left = minX;
  }
}

}  // namespace
