#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/AllocCounter.h"

namespace {

using engine::SceneObject;

using engine::Button;
using engine::EventTrigger;
using engine::Input;
using engine::PointerEventData;
using engine::PointerEventType;
using engine::Vec2;

class UiSystemTest : public uitest::UiFixture {
 protected:
  UiSystemTest() {
    canvas = &MakeCanvas("Canvas");
    buttonImage = &MakeImage(*canvas, "Button", {0, 0}, {200, 100});
    button = &buttonImage->Owner().AddComponent<Button>();
    button->OnClick().AddListener([this] { ++clicks; });
  }

  void Down(Vec2 p) {
    Input::InjectPointerDown(p);
    Frame();
  }
  void Move(Vec2 p) {
    Input::InjectPointerMove(p);
    Frame();
  }
  void Up(Vec2 p) {
    Input::InjectPointerUp(p);
    Frame();
  }

  const Vec2 onButton{540, 960};
  const Vec2 offButton{540, 1500};
  SceneObject* canvas = nullptr;
  engine::UiImage* buttonImage = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiSystemTest, ClickIsAPressAndAReleaseOnTheSameButton) {
  Tap(onButton);
  EXPECT_EQ(clicks, 1);

  Down(onButton);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(clicks, 1);  // not on the press
  Up(onButton);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->IsPressed());

  // Released elsewhere: no click. Pressed elsewhere and released on it: no click either.
  Down(onButton);
  Up(offButton);
  Down(offButton);
  Up(onButton);
  EXPECT_EQ(clicks, 2);

  // Leaving while held and coming back still clicks.
  Down(onButton);
  Move(offButton);
  Move(onButton);
  Up(onButton);
  EXPECT_EQ(clicks, 3);
}

TEST_F(UiSystemTest, ButtonsThatCannotBeUsedCatchThePointerButDoNothing) {
  button->SetInteractable(false);
  Tap(onButton);
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  auto& group = canvas->AddComponent<engine::CanvasGroup>();
  group.SetInteractable(false);
  Tap(onButton);
  EXPECT_EQ(clicks, 0);
  group.SetInteractable(true);
  Tap(onButton);
  EXPECT_EQ(clicks, 1);

  // A listener may remove itself while the click runs.
  engine::CallbackList<>::ListenerId once = 0;
  int onceCalls = 0;
  once = button->OnClick().AddListener([&] {
    ++onceCalls;
    button->OnClick().RemoveListener(once);
  });
  Tap(onButton);
  Tap(onButton);
  EXPECT_EQ(onceCalls, 1);
  EXPECT_EQ(clicks, 3);
}

TEST_F(UiSystemTest, EventsBubbleToTheNearestHandlerAbove) {
  // A label over the button has no handler: pressing it presses the button below in the tree.
  auto& label = MakeImage(buttonImage->Owner(), "Label", {0, 0}, {50, 20});
  Tap(onButton);
  EXPECT_EQ(clicks, 1);

  // A trigger on the label that takes only the down: the down stops there, the click bubbles on.
  auto& trigger = label.Owner().AddComponent<EventTrigger>();
  int downs = 0;
  trigger.AddListener(PointerEventType::PointerDown, [&](PointerEventData&) { ++downs; });
  Tap(onButton);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(UiSystemTest, EventTriggerGetsDownAndUpWithThePointerData) {
  auto& area = MakeImage(*canvas, "InputArea", {0, 0}, {1080, 1920});
  area.SetColor({1, 1, 1, 0});
  auto& trigger = area.Owner().AddComponent<EventTrigger>();
  std::vector<std::string> seen;
  trigger.AddListener(PointerEventType::PointerDown, [&](PointerEventData& d) {
    seen.push_back("down " + std::to_string(static_cast<int>(d.position.x)));
  });
  trigger.AddListener(PointerEventType::PointerUp, [&](PointerEventData& d) {
    seen.push_back("up " + std::to_string(static_cast<int>(d.position.x)) + " from " +
                   std::to_string(static_cast<int>(d.pressPosition.x)));
  });
  Down({100, 500});
  Move({300, 500});
  Up({300, 500});
  const std::vector<std::string> expected = {"down 100", "up 300 from 100"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(clicks, 0);  // the area lies over the button

  // The release reaches the trigger wherever the pointer is, even off the screen.
  seen.clear();
  Down({100, 500});
  Up({-50, 5000});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], "up -50 from 100");
}

TEST_F(UiSystemTest, HandlersGoneBeforeTheReleaseGetNothing) {
  auto& trigger = buttonImage->Owner().AddComponent<EventTrigger>();
  int ups = 0;
  trigger.AddListener(PointerEventType::PointerUp, [&](PointerEventData&) { ++ups; });
  Down(onButton);
  world.Destroy(buttonImage->Owner());
  Frame();
  Up(onButton);
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiSystemTest, DraggingASliderFollowsThePointer) {
  // A 1000-unit bar centred on the screen with its fill below a fill area of the same size.
  SceneObject& bar = MakeRect(*canvas, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {1000, 40});
  bar.AddComponent<engine::UiImage>();
  SceneObject& area = MakeRect(bar, "FillArea", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  SceneObject& fill = MakeRect(area, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  fill.AddComponent<engine::UiImage>();
  auto& slider = bar.AddComponent<engine::Slider>();
  slider.SetFillRect(fill.GetComponent<engine::RectTransform>());
  std::vector<float> changes;
  slider.OnValueChanged().AddListener([&](float v) { changes.push_back(v); });

  Down({40 + 250, 460});  // a quarter along
  EXPECT_NEAR(slider.Value(), 0.25f, 1e-4f);
  Move({40 + 750, 900});  // dragging may leave the bar sideways
  EXPECT_NEAR(slider.Value(), 0.75f, 1e-4f);
  Move({2000, 460});
  EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
  Up({2000, 460});
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_NEAR(fill.GetComponent<engine::RectTransform>()->AnchorMax().x, 1.0f, 1e-6f);

  slider.SetInteractable(false);
  Down({40 + 250, 460});
  Up({40 + 250, 460});
  EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
}

TEST_F(UiSystemTest, EventTriggerCallbacksMayEditTheEntriesAndRaiseEvents) {
  auto& trigger = MakeImage(*canvas, "Area", {0, -500}, {200, 100}).Owner().AddComponent<EventTrigger>();
  const Vec2 onArea{540, 460};
  std::vector<std::string> seen;
  trigger.AddListener(PointerEventType::PointerDown, [&](PointerEventData&) {
    seen.push_back("down");
    // Growing the list moves the entries; the event being delivered is not disturbed.
    for (int i = 0; i < 8; ++i) {
      trigger.AddListener(PointerEventType::PointerDown, [&](PointerEventData&) { seen.push_back("added"); });
    }
  });
  trigger.AddListener(PointerEventType::PointerDown, [&](PointerEventData&) { seen.push_back("second"); });
  trigger.AddListener(PointerEventType::PointerUp, [&](PointerEventData& data) {
    seen.push_back("up");
    trigger.OnPointerEvent(PointerEventType::PointerDown, data);  // an event raised inside another
    seen.push_back("up done");
  });
  Down(onArea);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "second"}));
  seen.clear();
  Up(onArea);
  // The nested event runs the down entries as they are now, not the ones it adds itself.
  std::vector<std::string> expected = {"up", "down", "second"};
  expected.insert(expected.end(), 8, "added");
  expected.push_back("up done");
  EXPECT_EQ(seen, expected);
}

// Once warm, a frame of pointer dispatch (press, drag, release, click) and painting allocates
// nothing: a drag sends an event every frame.
TEST_F(UiSystemTest, WarmFramesOfDispatchAndPaintingAllocateNothing) {
  auto& area = MakeImage(*canvas, "InputArea", {0, -400}, {1080, 600});
  auto& trigger = area.Owner().AddComponent<EventTrigger>();
  int downs = 0;
  int drags = 0;
  int ups = 0;
  trigger.AddListener(PointerEventType::PointerDown, [&](PointerEventData&) { ++downs; });
  trigger.AddListener(PointerEventType::Drag, [&](PointerEventData&) { ++drags; });
  trigger.AddListener(PointerEventType::PointerUp, [&](PointerEventData&) { ++ups; });
  SceneObject& bar = MakeRect(*canvas, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 500}, {800, 40});
  SceneObject& fill = MakeRect(bar, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  fill.AddComponent<engine::UiImage>();
  auto& slider = bar.AddComponent<engine::Slider>();
  slider.SetFillRect(fill.GetComponent<engine::RectTransform>());
  MakeRect(*canvas, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 700}, {400, 100})
      .AddComponent<engine::Text>()
      .SetText("Level 12");

  class NullPainter final : public engine::UiPainter {
   public:
    int calls = 0;
    void DrawTriangles(std::span<const engine::UiVertex> /*vertices*/, const engine::Texture* /*texture*/,
                       const engine::Graphic& /*source*/) override {
      ++calls;
    }
  } painter;
  int frame = 0;
  const auto play = [&] {
    const float x = 100.0f + static_cast<float>(frame % 7);
    Down({x, 560});
    Move({x + 40, 560});
    Up({x + 40, 560});
    Tap(onButton);
    slider.SetValue(static_cast<float>(frame % 5) / 5.0f);
    engine::UiSystem::Paint(painter);
    ++frame;
  };
  for (int i = 0; i < 4; ++i) play();
  testsupport::AllocationScope scope;
  for (int i = 0; i < 4; ++i) play();
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(downs, 8);
  EXPECT_EQ(drags, 8);
  EXPECT_EQ(ups, 8);
  EXPECT_EQ(clicks, 8);
  EXPECT_GT(painter.calls, 0);
}

}  // namespace
