#include <gtest/gtest.h>

#include "engine/visual/TextLabel.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using rendertest::At;

class WorldTextTest : public rendertest::RenderFixture {};

int CountYellow(const engine::Image& frame, int& minX, int& maxX) {
  int count = 0;
  minX = frame.width;
  maxX = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const rendertest::Rgba p = At(frame, x, y);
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

}  // namespace
