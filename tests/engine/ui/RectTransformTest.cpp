/*
 * Checks how anchors, pivot, anchored position and size delta become rectangles, first on screen
 * and then in canvas units, and how CanvasScaler derives the factor between the two. Further tests
 * go the other way: moving, copying or re-parenting an object through its Transform must feed back
 * into the anchored position, so that the next layout keeps the object where it was put.
 * Rectangles are written as x, y, width, height, with y growing upwards from the bottom left.
 */
#include <gtest/gtest.h>

#include "engine/scene/Clone.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::SceneObject;

using engine::RectTransform;
using engine::UiRect;
using engine::Vec2;
using uitest::ExpectRect;

class RectTransformTest : public uitest::UiFixture {};

// One row of the placement table: the five layout inputs and the screen rectangle they must give.
struct LayoutCase {
  const char* name{};
  Vec2 anchorMin;
  Vec2 anchorMax;
  Vec2 pivot;
  Vec2 anchoredPosition;
  Vec2 sizeDelta;
  UiRect screen;  // on a 1080 × 1920 screen at the reference resolution
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
  // The last row traced: the size is the anchored span plus the delta, 1080 - 100 = 980 by 1920 -
  // 200 = 1720. The pivot (0, 1) takes the anchors' top left point (0, 1920) and moves it by (30,
  // -40) to (30, 1880). The bottom edge is then 1880 - 1720 = 160.
  const LayoutCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {970, 1850, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30, 1040, 1860}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 80}, {0, 100, 1080, 80}},
      {"pivot at its corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, {50, 50}, {550, 970, 50, 50}},
      {"stretched, off centre pivot", {0, 0}, {1, 1}, {0, 1}, {30, -40}, {-100, -200}, {30, 160, 980, 1720}},
  };
  SceneObject& canvas = MakeCanvas("Canvas");
  for (const LayoutCase& c : cases) {
    SceneObject& object =
        MakeRect(canvas, c.name, c.anchorMin, c.anchorMax, c.anchoredPosition, c.sizeDelta, c.pivot);
    ExpectRect(object.GetComponent<RectTransform>()->ScreenRect(), c.screen, c.name);
  }
}

TEST_F(RectTransformTest, NestedRectanglesFollowTheirParentsRectangleAndScale) {
  SceneObject& canvas = MakeCanvas("Canvas");
  // The pivot lands at (540 + 100, 960), so the 400-wide panel spans 440 to 840 and 760 to 1160.
  // The badge hangs by its own top right corner from (840, 1160).
  SceneObject& panel = MakeRect(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 400});
  SceneObject& badge = MakeRect(panel, "Badge", {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
  auto* badgeRect = badge.GetComponent<RectTransform>();
  ExpectRect(panel.GetComponent<RectTransform>()->ScreenRect(), {440, 760, 400, 400}, "panel");
  ExpectRect(badgeRect->ScreenRect(), {740, 1060, 100, 100}, "badge in the panel's top right corner");

  // The parent grows: the child keeps to its corner at the next layout.
  panel.GetComponent<RectTransform>()->SetSizeDelta({600, 400});
  engine::Canvas::UpdateAllLayouts();
  ExpectRect(badgeRect->ScreenRect(), {840, 1060, 100, 100}, "badge after the panel grew");

  // Scale stays the Transform's and applies about the parent's pivot.
  panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  // The pivot is at (640, 960). The badge's top right corner was (940, 1160), so its distance of
  // (300, 200) halves to (790, 1060), and the halved size of 50 leads to (740, 1010). No layout
  // runs in between: the scale counts as soon as the rectangle is read.
  ExpectRect(badgeRect->ScreenRect(), {740, 1010, 50, 50}, "badge in the half-size panel");
}

TEST_F(RectTransformTest, ScalerMapsTheReferenceResolutionOntoTheScreen) {
  struct ScreenCase {
    int width{};
    int height{};
    UiRect expected;
  };
  // A 200 × 100 box 20 units in from the top-left corner of the canvas.
  const ScreenCase screens[] = {{540, 960, {10, 900, 100, 50}}, {1080, 1920, {20, 1800, 200, 100}}};
  for (const ScreenCase& s : screens) {
    engine::Input::SetScreenSize(s.width, s.height);
    SceneObject& canvas = MakeCanvas("Canvas " + std::to_string(s.width));
    SceneObject& box = MakeRect(canvas, "Box", {0, 1}, {0, 1}, {20, -20}, {200, 100}, {0, 1});
    auto* rect = box.GetComponent<RectTransform>();
    ExpectRect(rect->ScreenRect(), s.expected, "screen " + std::to_string(s.width));
    // In canvas units the box is where it was authored, whatever the screen.
    ExpectRect(rect->CanvasRect(), {20, 1800, 200, 100}, "canvas units " + std::to_string(s.width));
    // The canvas is 1080 units wide on both screens: 540 pixels at a factor of 0.5, or 1080 at 1.
    EXPECT_NEAR(canvas.GetComponent<RectTransform>()->Size().x, 1080.0f, 0.01f);
  }
}

TEST(CanvasScaler, ScaleFactorBlendsWidthAndHeightInLogSpace) {
  struct FactorCase {
    Vec2 screen;
    float match{};
    float expected{};
  };
  // The width ratio and height ratio are blended as logarithms, which makes a match of 0.5 their
  // geometric mean. For 1080 × 1080 the ratios are 1 and 0.5625, giving sqrt(0.5625) = 0.75 where
  // a plain average would give 0.78125. For 2160 × 1920 they are 2 and 1, giving sqrt(2).
  const FactorCase cases[] = {
      {{540, 960}, 0.0f, 0.5f},       {{540, 960}, 1.0f, 0.5f},      {{1080, 1920}, 0.5f, 1.0f},
      {{1080, 1080}, 0.0f, 1.0f},     {{1080, 1080}, 1.0f, 0.5625f}, {{1080, 1080}, 0.5f, 0.75f},
      {{2160, 1920}, 0.5f, 1.41421f},
  };
  // One scaler serves every row, so a factor remembered from another screen or match would show up
  // as a wrong result.
  engine::CanvasScaler scaler;
  for (const FactorCase& c : cases) {
    scaler.SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  // The same screen asked again after the reference changed gets the new factor.
  scaler.SetMatchWidthOrHeight(0.0f);
  EXPECT_NEAR(scaler.ScaleFactorFor({1080, 1920}), 1.0f, 1e-4f);
  scaler.SetReferenceResolution({540, 960});
  EXPECT_NEAR(scaler.ScaleFactorFor({1080, 1920}), 2.0f, 1e-4f);
  // Degenerate settings never give a factor that divides by zero.
  scaler.SetReferenceResolution({0, 0});
  EXPECT_GT(scaler.ScaleFactorFor({1080, 1920}), 0.0f);
  // A screen without a size has no ratio to take, so the neutral factor 1 is expected exactly.
  EXPECT_EQ(scaler.ScaleFactorFor({0, 0}), 1.0f);
  scaler.SetMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
  // A constant factor of 0 would collapse the canvas; it is answered with 1 as well.
  scaler.SetConstantScaleFactor(0.0f);
  EXPECT_EQ(scaler.ScaleFactorFor({1080, 1920}), 1.0f);
  scaler.SetConstantScaleFactor(2.0f);
  EXPECT_EQ(scaler.ScaleFactorFor({1080, 1920}), 2.0f);
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheRectangle) {
  // World-space tweens move UI objects through their Transform; the layout must not snap back.
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& coin = MakeRect(canvas, "Coin", {0, 0}, {0, 0}, {100, 100}, {50, 50});
  auto* rect = coin.GetComponent<RectTransform>();
  EXPECT_NEAR(coin.GetTransform().Position().x, 100.0f, 0.01f);  // world position = pivot in pixels

  // The anchors sit at the canvas's bottom left corner and one unit is one pixel, so the anchored
  // position must read the same as the world position.
  coin.GetTransform().SetPosition({300, 500, 0});
  EXPECT_NEAR(rect->AnchoredPosition().x, 300.0f, 0.01f);
  EXPECT_NEAR(rect->AnchoredPosition().y, 500.0f, 0.01f);
  Frame();
  ExpectRect(rect->ScreenRect(), {275, 475, 50, 50}, "after a world move and a layout");

  // Only x and y belong to the anchored position; z goes straight to the Transform's local
  // position.
  rect->SetAnchoredPosition3D({10, 20, 5});
  EXPECT_NEAR(coin.GetTransform().LocalPosition().z, 5.0f, 1e-5f);
  EXPECT_NEAR(rect->AnchoredPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(rect->AnchoredPosition().y, 20.0f, 1e-4f);
}

TEST_F(RectTransformTest, CopiesAndReparentedObjectsKeepTheirPlace) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& left = MakeRect(canvas, "Left", {0, 0}, {0, 1}, {200, 0}, {400, 0});
  SceneObject& icon = MakeRect(left, "Icon", {1, 0.5f}, {1, 0.5f}, {-30, 0}, {60, 60});
  // The icon's pivot goes to (150, 700), so its 60 × 60 rectangle starts at (120, 670). A copy
  // made from the older anchored position would land at the right edge of Left instead.
  icon.GetTransform().SetPosition({150, 700, 0});  // moved since its last layout, as a tween would

  SceneObject& copy = engine::Instantiate(icon, left);
  Frame();
  ExpectRect(copy.GetComponent<RectTransform>()->ScreenRect(), {120, 670, 60, 60}, "copy");

  // Keeping the world pose under a new parent keeps the place on screen.
  copy.SetParent(&canvas, true);
  Frame();
  ExpectRect(copy.GetComponent<RectTransform>()->ScreenRect(), {120, 670, 60, 60}, "re-parented copy");
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsKeepsStretchedAnchors) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& bar = MakeRect(canvas, "Bar", {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40});
  auto* rect = bar.GetComponent<RectTransform>();
  // Axis 0 is the width. The anchors already span half the canvas, 540 units, so the size delta
  // must make up the difference: 300 - 540 = -240.
  rect->SetSizeWithCurrentAnchors(0, 300);
  EXPECT_NEAR(rect->Size().x, 300.0f, 0.01f);
  EXPECT_NEAR(rect->SizeDelta().x, 300.0f - 540.0f, 0.01f);
  EXPECT_EQ(rect->AnchorMax().x, 0.5f);
}

}  // namespace
