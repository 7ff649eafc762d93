/*
 * Exercises what happens when a tween finishes, from callbacks bound in a JSON document to
 * listeners added in code. The first test loads a popup, lets its tip tween finish and records the
 * object states each callback sees, which reveals the calling order. The second invokes an event
 * by itself, without a tween, to check dead targets and listener removal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Document.h"
#include "framework/TweenFinishEvent.h"
#include "framework/TweenKinds.h"
#include "framework/TweenScale.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

using engine::Vec3;

class TweenFinishEventTest : public tweentest::TweenWorld {};

// A tip that hides itself when its pop is over and sets off the next tween, all bound in the
// document.
constexpr const char* PopupDocument = R"({
  "name": "Popup",
  "children": [
    {"name": "Tip", "components": [{"kind": "TweenScale", "Duration": 0.25, "Target": [1, 1, 1],
      "EditorFinishEvent": [
        {"action": 1, "target": {"ref": "Tip"}},
        {"action": 2, "tween": {"ref": "Next", "component": "TweenScale"}},
        {"action": 3, "tween": {"ref": "Spinner", "component": "TweenScale"}},
        {"action": 0, "target": {"ref": "Spinner"}},
        {"action": 9, "target": {"ref": "Tip"}}
      ]}]},
    {"name": "Next", "components": [{"kind": "TweenScale", "Duration": 1, "Delay": 0.5,
                                      "Source": [2, 2, 2], "Target": [3, 3, 3]}]},
    {"name": "Spinner", "active": false, "components": [{"kind": "TweenScale", "Duration": 1,
                                                          "ModelType": 1}]}
  ]
})";

// FinishEvent runs first and still sees the tip shown. The bindings follow in document order, and
// the added listener comes last, seeing the tip hidden and the next tween started.
TEST_F(TweenFinishEventTest, BoundListenersRunInOrderBeforeTheCodeListeners) {
  // The kinds must be registered before loading, since the document names its components by kind.
  RegisterTweenComponents();
  std::vector<engine::FieldError> errors;
  auto popup = engine::LoadTemplateText("Popup.prefab", PopupDocument, errors);
  ASSERT_NE(popup, nullptr) << engine::FormatFieldErrors(errors);
  engine::SceneObject& root = scene.AddRoot(std::move(popup));
  engine::SceneObject& tip = *root.FindChild("Tip");
  engine::SceneObject& next = *root.FindChild("Next");
  engine::SceneObject& spinner = *root.FindChild("Spinner");
  auto* tipTween = tip.GetComponent<TweenScale>();
  // All five bindings are kept at load, including the one with the unknown action 9; it is ignored
  // when invoked.
  ASSERT_EQ(tipTween->EditorFinishEvent.Bindings.size(), 5u);

  std::vector<std::string> seen;
  tipTween->FinishEvent = [&] { seen.push_back(tip.ActiveSelf() ? "code: tip shown" : "code: tip hidden"); };
  tipTween->EditorFinishEvent.AddListener([&] {
    seen.push_back(tip.ActiveSelf() ? "listener: tip shown" : "listener: tip hidden");
    // A scale of 2 can only come from Play, which applies Source at once. Left alone, this tween
    // would still be inside its 0.5 s delay after one 0.25 s frame and would not have touched the
    // scale.
    seen.push_back(next.GetTransform().LocalScale() == Vec3{2, 2, 2} ? "next played" : "next idle");
  });
  // The tip's Duration of 0.25 s is exactly one frame, so this frame finishes it and fires the
  // whole chain.
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"code: tip shown", "listener: tip hidden", "next played"}));
  EXPECT_FALSE(tip.ActiveSelf());  // and the unknown action (9) did not bring it back
  EXPECT_TRUE(spinner.ActiveSelf());
  Frames(1);
  // Stopped before it was shown: a running one would have blended its zero ends into the scale.
  EXPECT_EQ(spinner.GetTransform().LocalScale(), Vec3::One());
}

// The first binding loses its target when the object is destroyed, and the second never had one.
// Both are passed over without stopping the invoke, so the code listener after them still runs.
TEST_F(TweenFinishEventTest, ListenersOnGoneObjectsAreSkippedAndCodeListenersCanBeRemoved) {
  engine::SceneObject& gone = Make("Gone");
  TweenFinishEvent event;
  event.Bindings.push_back({TweenFinishAction::Deactivate, engine::Handle<engine::SceneObject>(&gone), {}});
  event.Bindings.push_back({TweenFinishAction::Play, {}, {}});
  int calls = 0;
  const auto id = event.AddListener([&] { ++calls; });
  world.Destroy(gone);
  // The frame lets the world carry out the destruction before the event is invoked.
  Frames(1);
  event.Invoke();
  EXPECT_EQ(calls, 1);
  // The id from AddListener is the key for removal; true reports that a listener was found, and
  // the next Invoke leaves the count at 1.
  EXPECT_TRUE(event.RemoveListener(id));
  event.Invoke();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace TovikFrameWork
