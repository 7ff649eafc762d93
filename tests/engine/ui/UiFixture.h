#pragma once

// A world with input and UI systems and helpers that build small canvases, for the UI tests.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WidgetKinds.h"

namespace uitest {

using engine::SceneObject;
using engine::Vec2;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    engine::RegisterWidgetComponents();
    engine::Input::Reset();
    engine::Input::SetScreenSize(1080, 1920);
    world.AddSystem(input);
    world.AddSystem(ui);
  }
  ~UiFixture() override {
    world.RemoveSystem(ui);
    world.RemoveSystem(input);
    engine::Input::Reset();
  }

  // A root canvas at `order`, scaled from the 1080 × 1920 reference, with a raycaster.
  SceneObject& MakeCanvas(const std::string& name, int order = 0) {
    SceneObject& object = scene.CreateObject(name);
    object.AddComponent<engine::Canvas>().SetSortingOrder(order);
    object.AddComponent<engine::CanvasScaler>();
    object.AddComponent<engine::GraphicRaycaster>();
    return object;
  }

  // A child with a rectangle laid out as given.
  static SceneObject& MakeRect(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                               Vec2 anchoredPosition, Vec2 sizeDelta, Vec2 pivot = {0.5f, 0.5f}) {
    SceneObject& object = parent.CreateChild(name);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition(anchoredPosition);
    rect.SetSizeDelta(sizeDelta);
    return object;
  }

  // An image of `size` centred at `position` (canvas units from the parent's centre).
  static engine::UiImage& MakeImage(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    SceneObject& object = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    return object.AddComponent<engine::UiImage>();
  }

  void Frame() { world.RunFrame(1.0f / 60.0f); }

  // A press and a release at `point` (screen pixels), delivered in one frame.
  void Tap(Vec2 point) {
    engine::Input::InjectPointerDown(point);
    engine::Input::InjectPointerUp(point);
    Frame();
  }

  engine::InputSystem input;
  engine::UiSystem ui;
  engine::World world;
  engine::Scene& scene = world.CreateScene("UiTest");
};

// Expects two rectangles to agree within a hundredth of a unit.
inline void ExpectRect(const engine::UiRect& actual, const engine::UiRect& expected,
                       const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

}  // namespace uitest
