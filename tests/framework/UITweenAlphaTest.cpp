/*
 * Checks how UITweenAlpha picks the graphics it fades and what it writes to them. A list of
 * handles is gathered at creation and again by Init, according to three flags, or is set directly
 * by the caller. Each frame blends one alpha value and writes it to the live entries, leaving
 * their other channels alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiImage.h"
#include "framework/UITweenAlpha.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

using engine::Color;

class UITweenAlphaTest : public tweentest::TweenWorld {};

TEST_F(UITweenAlphaTest, OvershootingCurveIsHeldToOneAndOnlyAlphaChanges) {
  engine::SceneObject& icon = Make("Icon");
  auto& image = icon.AddComponent<engine::UiImage>();
  image.SetColor({0.2f, 0.4f, 0.6f, 0.5f});
  // The image has to be on the object already, because the list is built when the tween is added.
  auto& t = icon.AddComponent<UITweenAlpha>();
  t.Duration = 1.0f;
  t.curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.2f);
  ASSERT_EQ(t.ListGraphic().size(), 1u);
  // Halfway the curve gives 0.6, which becomes the alpha for the default ends 0 and 1. At the end
  // it gives 1.2, which is held to 1.
  Frames(2);
  EXPECT_NEAR(image.GetColor().a, 0.6f, 1e-5f);
  Frames(2);
  EXPECT_EQ(image.GetColor(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));

  t.source = -0.5f;  // the start value a start applies is written as it stands
  t.Play();
  EXPECT_EQ(image.GetColor().a, -0.5f);
  // Progress 0.25 gives 0.3 on the curve, so the blend is -0.5 + 1.5 * 0.3 = -0.05. A frame holds
  // this to 0, unlike the start value.
  Frames(1);
  EXPECT_EQ(image.GetColor().a, 0.0f);
}

TEST_F(UITweenAlphaTest, GathersImagesOrGraphicsOfItselfOrItsTreeAsTheFlagsSay) {
  engine::SceneObject& panel = Make("Panel");
  panel.AddComponent<engine::UiImage>();
  panel.AddComponent<engine::Graphic>();
  engine::SceneObject& shown = panel.CreateChild("Shown");
  shown.AddComponent<engine::UiImage>();
  engine::SceneObject& hidden = panel.CreateChild("Hidden");
  hidden.AddComponent<engine::UiImage>();
  hidden.SetActive(false);

  struct Case {
    bool effectChild;
    bool imageOnly;
    bool includeUnActive;
    std::size_t expected;
  };
  // The panel has an image and a plain graphic, and each child has one image. The last case
  // therefore counts 2 + 1 + 1 = 4, while the third leaves out the hidden child and the plain
  // graphic and counts 2.
  const Case cases[] = {
      {false, true, false, 1}, {false, false, false, 2}, {true, true, false, 2},
      {true, true, true, 3},   {true, false, true, 4},
  };
  auto& t = panel.AddComponent<UITweenAlpha>();
  EXPECT_EQ(t.ListGraphic().size(), 1u);  // built at creation with the defaults
  for (const Case& c : cases) {
    t.EffectChild = c.effectChild;
    t.ImageOnly = c.imageOnly;
    t.IncludeUnActive = c.includeUnActive;
    // Changing a flag does not rebuild the list; Init does.
    t.Init();
    EXPECT_EQ(t.ListGraphic().size(), c.expected) << c.effectChild << c.imageOnly << c.includeUnActive;
  }
}

TEST_F(UITweenAlphaTest, DestroyedOrReplacedGraphicsAreHandledSafely) {
  engine::SceneObject& panel = Make("Panel");
  engine::SceneObject& child = panel.CreateChild("Child");
  auto& childImage = child.AddComponent<engine::UiImage>();
  auto& t = panel.AddComponent<UITweenAlpha>();
  t.EffectChild = true;
  t.Duration = 1.0f;
  t.Init();
  ASSERT_EQ(t.ListGraphic().size(), 1u);
  // The list keeps its entry after this, so its size stays 1 and the handle in it is empty.
  world.Destroy(childImage);
  Frames(1);  // the destroyed entry is skipped
  EXPECT_EQ(t.ListGraphic().size(), 1u);

  engine::SceneObject& other = Make("Other");
  auto& otherImage = other.AddComponent<engine::UiImage>();
  t.ListGraphic({engine::Handle<engine::Graphic>(&otherImage), engine::Handle<engine::Graphic>()});
  // The first frame counted although it had nothing to write to, so this one is at progress 0.5.
  // The empty handle in the new list is skipped as well.
  Frames(1);
  EXPECT_NEAR(otherImage.GetColor().a, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace TovikFrameWork
