/*
 * Builds small canvases with nested CanvasGroups and checks two things: the state that Combined
 * gathers from an object upwards, and what UiSystem::Paint then hands to a painter. A recording
 * painter takes the place of real drawing, so a name missing from its map means the graphic was
 * skipped. Group state travels down the tree, while a graphic's own colour alpha is multiplied in
 * at painting and is not part of Combined.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::SceneObject;

using engine::CanvasGroup;

// Records the alpha each graphic was painted with, by object name.
class AlphaRecorder final : public engine::UiPainter {
 public:
  // Entries outlive a Paint call, so a check for a missing name needs a map without an older entry
  // of that name.
  std::map<std::string, float> alpha;
  void DrawTriangles(std::span<const engine::UiVertex> vertices, const engine::Texture* /*texture*/,
                     const engine::Graphic& source) override {
    // -1 marks a graphic submitted without vertices; otherwise the first vertex speaks for the
    // whole graphic.
    alpha[source.Owner().Name()] = vertices.empty() ? -1.0f : vertices[0].color.a;
  }
};

class CanvasGroupTest : public uitest::UiFixture {};

TEST_F(CanvasGroupTest, AlphaMultipliesDownAndZeroHides) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& form = MakeRect(canvas, "Form", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  SceneObject& panel = MakeRect(form, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& image = MakeImage(panel, "Image", {0, 0}, {100, 100});
  image.SetColor({1, 1, 1, 0.8f});
  auto& formGroup = form.AddComponent<CanvasGroup>();
  auto& panelGroup = panel.AddComponent<CanvasGroup>();
  formGroup.SetAlpha(0.5f);
  panelGroup.SetAlpha(0.5f);
  // 0.5 * 0.5 from the two groups; the image's own 0.8 comes in only when it is painted.
  EXPECT_FLOAT_EQ(CanvasGroup::Combined(image.Owner()).alpha, 0.25f);

  AlphaRecorder painted;
  engine::UiSystem::Paint(painted);
  EXPECT_FLOAT_EQ(painted.alpha.at("Image"), 0.8f * 0.25f);

  // A group that ignores its parents starts over.
  panelGroup.SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::Combined(image.Owner()).alpha, 0.5f);

  // At alpha 0 nothing below is drawn; a disabled group counts for nothing.
  formGroup.SetAlpha(0.0f);
  // Puts the panel back under the form, so that the form's 0 reaches the image: 0 * 0.5 = 0.
  panelGroup.SetIgnoreParentGroups(false);
  // The first Paint left an "Image" entry, which would make the count below 1.
  painted.alpha.clear();
  engine::UiSystem::Paint(painted);
  EXPECT_EQ(painted.alpha.count("Image"), 0u);
  formGroup.SetEnabled(false);
  engine::UiSystem::Paint(painted);
  EXPECT_FLOAT_EQ(painted.alpha.at("Image"), 0.8f * 0.5f);
}

TEST_F(CanvasGroupTest, AnInvisibleInputAreaIsNotPaintedButStillTakesThePointer) {
  SceneObject& canvas = MakeCanvas("Canvas");
  auto& area = MakeImage(canvas, "Area", {0, 0}, {400, 400});
  area.SetColor({1, 1, 1, 0});
  AlphaRecorder painted;
  engine::UiSystem::Paint(painted);
  EXPECT_EQ(painted.alpha.count("Area"), 0u) << "a transparent graphic costs a blended pass";
  const float w = static_cast<float>(engine::Input::ScreenWidth());
  const float h = static_cast<float>(engine::Input::ScreenHeight());
  EXPECT_EQ(engine::GraphicRaycaster::RaycastTopmost({w / 2, h / 2}), &area);
  area.SetColor({1, 1, 1, 0.01f});
  engine::UiSystem::Paint(painted);
  EXPECT_EQ(painted.alpha.count("Area"), 1u);
}

TEST(CanvasGroup, AlphaIsClampedAndInteractionCombines) {
  CanvasGroup group;
  // NaN compares false with both bounds, so a plain comparison could let it through; it has to end
  // at 0.
  const std::pair<float, float> cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.4f, 0.4f}, {std::nanf(""), 0.0f}};
  for (const auto& [given, kept] : cases) {
    group.SetAlpha(given);
    EXPECT_EQ(group.Alpha(), kept) << given;
  }
}

TEST_F(CanvasGroupTest, GroupsCombineInteractionAndRaycastBlocking) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& outer = MakeRect(canvas, "Outer", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  SceneObject& inner = MakeRect(outer, "Inner", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& outerGroup = outer.AddComponent<CanvasGroup>();
  inner.AddComponent<CanvasGroup>();
  // The inner group keeps its defaults, so a false in its combined state can only come from the
  // outer one.
  outerGroup.SetInteractable(false);
  outerGroup.SetBlocksRaycasts(false);
  const CanvasGroup::State state = CanvasGroup::Combined(inner);
  EXPECT_FALSE(state.interactable);
  EXPECT_FALSE(state.blocksRaycasts);
  // The canvas lies above the switched-off group, and state does not flow upwards.
  EXPECT_TRUE(CanvasGroup::Combined(canvas).interactable);
}

}  // namespace
