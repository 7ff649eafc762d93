/*
 * Places overlapping images on one or more canvases and asks GraphicRaycaster which graphic lies
 * under a screen point. The answer has to match the drawing order: canvas sorting order first,
 * then hierarchy. The tests also switch off, one at a time, the conditions a graphic must meet to
 * be hit, and check that turned or collapsed rectangles are tested in their drawn shape. Most
 * checks go through a helper that turns the topmost hit into an object name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::SceneObject;

using engine::Canvas;
using engine::CanvasGroup;
using engine::Graphic;
using engine::GraphicRaycaster;
using engine::UiImage;
using engine::Vec2;

class GraphicRaycasterTest : public uitest::UiFixture {
 protected:
  // RaycastTopmost returns null when nothing is hit; "none" stands for that, so no test object may
  // bear this name.
  static std::string TopName(Vec2 point) {
    Graphic* top = GraphicRaycaster::RaycastTopmost(point);
    return top != nullptr ? top->Owner().Name() : "none";
  }
  // The middle of a 1080 × 1920 screen, where images made at offset {0, 0} are centred.
  const Vec2 centre{540, 960};
};

TEST_F(GraphicRaycasterTest, TopmostIsTheLastDrawnByCanvasOrderThenHierarchy) {
  SceneObject& high = MakeCanvas("High", 5);
  SceneObject& low = MakeCanvas("Low", 1);  // later in the hierarchy, but lower in order
  MakeImage(low, "LowImage", {0, 0}, {300, 300});
  MakeImage(high, "HighBack", {0, 0}, {300, 300});
  MakeImage(high, "HighFront", {0, 0}, {100, 100});
  EXPECT_EQ(TopName(centre), "HighFront");
  // 120 from the centre is past the front image's half width of 50 but within the back image's
  // 150.
  EXPECT_EQ(TopName({540 + 120, 960}), "HighBack");  // outside the front image only

  std::vector<Graphic*> hits;
  GraphicRaycaster::RaycastAll(centre, hits);
  // Hits come topmost first: HighFront, HighBack, LowImage. The index below needs all three, hence
  // the ASSERT.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[2]->Owner().Name(), "LowImage");

  // Equal orders fall back to the hierarchy: the later canvas is on top.
  high.GetComponent<Canvas>()->SetSortingOrder(1);
  EXPECT_EQ(TopName(centre), "LowImage");
  EXPECT_EQ(TopName({10, 10}), "none");
}

TEST_F(GraphicRaycasterTest, NestedCanvasThatOverridesSortingTakesItsOwnPlace) {
  SceneObject& root = MakeCanvas("Root", 0);
  SceneObject& popup = MakeRect(root, "Popup", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& popupCanvas = popup.AddComponent<Canvas>();
  MakeImage(popup, "PopupImage", {0, 0}, {200, 200});
  MakeImage(root, "Later", {0, 0}, {200, 200});  // after the popup in the hierarchy
  // Without its own order the nested canvas is part of the root and drawn in hierarchy order.
  EXPECT_EQ(TopName(centre), "Later");
  popupCanvas.SetOverrideSorting(true);
  popupCanvas.SetSortingOrder(10);
  EXPECT_EQ(TopName(centre), "PopupImage");
  // -1 is below the root's order of 0, so the popup now goes under everything the root draws.
  popupCanvas.SetSortingOrder(-1);
  EXPECT_EQ(TopName(centre), "Later");
  // Overriding the sorting changes the drawing place only; the root canvas is still the outer one.
  EXPECT_EQ(popupCanvas.RootCanvas(), root.GetComponent<Canvas>());
}

TEST_F(GraphicRaycasterTest, OnlyVisibleRaycastTargetsUnderARaycasterAreHit) {
  SceneObject& canvas = MakeCanvas("Canvas");
  UiImage& back = MakeImage(canvas, "Back", {0, 0}, {400, 400});
  UiImage& front = MakeImage(canvas, "Front", {0, 0}, {200, 200});
  EXPECT_EQ(TopName(centre), "Front");

  // Each condition is restored before the next is broken, so that a single cause decides each
  // result.
  front.SetRaycastTarget(false);
  EXPECT_EQ(TopName(centre), "Back");
  front.SetRaycastTarget(true);

  front.SetColor({1, 1, 1, 0});  // a transparent input area still catches the pointer
  EXPECT_EQ(TopName(centre), "Front");

  front.SetEnabled(false);
  EXPECT_EQ(TopName(centre), "Back");
  front.SetEnabled(true);
  front.Owner().SetActive(false);
  EXPECT_EQ(TopName(centre), "Back");
  front.Owner().SetActive(true);

  auto& group = front.Owner().AddComponent<CanvasGroup>();
  group.SetBlocksRaycasts(false);  // lets the pointer through to what is behind
  EXPECT_EQ(TopName(centre), "Back");
  group.SetBlocksRaycasts(true);
  // Unlike a colour alpha of 0, a group alpha of 0 also takes the graphic away from the pointer.
  group.SetAlpha(0.0f);  // hidden
  EXPECT_EQ(TopName(centre), "Back");
  group.SetAlpha(0.01f);
  EXPECT_EQ(TopName(centre), "Front");

  canvas.GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_EQ(TopName(centre), "none");
  (void)back;
}

TEST_F(GraphicRaycasterTest, RotatedAndScaledRectanglesAreHitWhereTheyAreDrawn) {
  SceneObject& canvas = MakeCanvas("Canvas");
  UiImage& bar = MakeImage(canvas, "Bar", {0, 0}, {400, 40});
  EXPECT_EQ(TopName({540 + 150, 960}), "Bar");
  // A quarter turn swaps the half extents from 200 × 20 to 20 × 200, so the point 150 to the right
  // falls outside and the one 150 above falls inside.
  bar.GetTransform().SetLocalEulerAngles({0, 0, 90});  // now upright
  EXPECT_EQ(TopName({540 + 150, 960}), "none");
  EXPECT_EQ(TopName({540, 960 + 150}), "Bar");
  bar.GetTransform().SetLocalScale({0, 0, 1});  // collapsed: never hit, and nothing divides by zero
  EXPECT_EQ(TopName(centre), "none");
}

TEST_F(GraphicRaycasterTest, EachRaycasterReportsTheGraphicsItServes) {
  SceneObject& a = MakeCanvas("A", 0);
  SceneObject& b = MakeCanvas("B", 1);
  MakeImage(a, "InA", {0, 0}, {100, 100});
  MakeImage(b, "InB", {0, 0}, {100, 100});
  std::vector<Graphic*> hits;
  // InB covers the same point on a higher canvas, yet the raycaster of A must leave it out.
  a.GetComponent<GraphicRaycaster>()->Raycast(centre, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->Owner().Name(), "InA");
}

}  // namespace
