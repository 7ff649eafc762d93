#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/visual/Animator.h"
#include "engine/visual/VisualKinds.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/PumpFrames.h"

namespace {

using engine::Animator;
using engine::Vec3;

constexpr float Frame = 0.125f;

// A figure with a leg: "idle" (1 s, loops) slides the leg from x 0 to 4; "run" (2 s, loops at half
// speed, so 4 s a pass) swings it about x; "jump" (1 s, once) lifts it to y 2; "wave" on layer 1
// scales the figure itself.
const char* const FigureDocument = R"({"name": "Figure",
  "components": [{"kind": "Animator", "states": [
    {"name": "idle", "length": 1,
     "channels": [{"path": "Leg", "property": "position",
                   "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [4, 0, 0]}]}]},
    {"name": "run", "length": 2, "speed": 0.5,
     "channels": [{"path": "Leg", "property": "euler",
                   "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [80, 0, 0]},
                            {"time": 2, "value": [0, 0, 0]}]}]},
    {"name": "jump", "length": 1, "loop": false,
     "channels": [{"path": "Leg", "property": "position", "interpolation": "curve",
                   "x": [{"time": 0, "value": 0}], "z": [{"time": 0, "value": 0}],
                   "y": [{"time": 0, "value": 0, "out": 2}, {"time": 1, "value": 2, "in": 2}]}]},
    {"name": "wave", "layer": 1, "length": 1,
     "channels": [{"property": "scale",
                   "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]}]}]}],
  "children": [{"name": "Leg"}]})";

class AnimatorTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterVisualComponents();
    std::vector<engine::FieldError> errors;
    prototype = engine::LoadTemplateText("Figure.prefab", FigureDocument, errors);
    ASSERT_NE(prototype, nullptr) << engine::FormatFieldErrors(errors);
    figure = &engine::Instantiate(*prototype, scene.CreateObject("Track"));
    animator = figure->GetComponent<Animator>();
    leg = figure->FindChild("Leg");
  }
  void Run(int frames) { testsupport::RunFrames(world, frames, Frame); }
  Vec3 LegPosition() const { return leg->GetTransform().LocalPosition(); }

  engine::World world;
  engine::Scene& scene = world.CreateScene("Test");
  std::unique_ptr<engine::SceneObject> prototype;
  engine::SceneObject* figure = nullptr;
  Animator* animator = nullptr;
  engine::SceneObject* leg = nullptr;
};

TEST_F(AnimatorTest, LoopingClipMovesTheChildAsKeyed) {
  ASSERT_NE(animator, nullptr);
  // Each layer enters its first state: a copy made from the template plays as authored.
  EXPECT_EQ(animator->CurrentState(0), "idle");
  EXPECT_EQ(animator->CurrentState(1), "wave");
  EXPECT_EQ(animator->LayerCount(), 2);
  Run(2);
  EXPECT_NEAR(LegPosition().x, 1.0f, 1e-5);
  EXPECT_NEAR(figure->GetTransform().LocalScale().y, 1.5f, 1e-5);
  Run(8);  // a quarter into the second pass
  EXPECT_NEAR(animator->NormalizedTime(0), 1.25f, 1e-5);
  EXPECT_NEAR(LegPosition().x, 1.0f, 1e-5);
  EXPECT_TRUE(animator->IsPlaying(0));

  animator->Play("run", 0, 0.0f);
  Run(4);  // half a second of a 4 s pass: an eighth of the way, half way to the first key
  EXPECT_NEAR(animator->NormalizedTime(0), 0.125f, 1e-5);
  EXPECT_NEAR(leg->GetTransform().LocalEulerAngles().x, 20.0f, 1e-3);

  animator->Play("jump", 0, 0.0f);
  Run(4);  // half way along the curve, whose tangents make it a straight line
  EXPECT_NEAR(LegPosition().y, 1.0f, 1e-4);
  EXPECT_TRUE(animator->IsPlaying(0));
  Run(8);  // a clip that does not loop holds its last pose
  EXPECT_NEAR(LegPosition().y, 2.0f, 1e-4);
  EXPECT_EQ(animator->NormalizedTime(0), 1.0f);
  EXPECT_FALSE(animator->IsPlaying(0));
}

TEST_F(AnimatorTest, PlayRestartsOrKeepsTimeAsAsked) {
  Run(4);  // half a second of "idle"
  ASSERT_NEAR(animator->NormalizedTime(0), 0.5f, 1e-5);

  animator->Play("idle", Animator::NoLayer, Animator::NoTime);  // already playing: keeps its time
  EXPECT_EQ(animator->CurrentState(0), "idle");
  EXPECT_NEAR(animator->NormalizedTime(0), 0.5f, 1e-5);
  animator->Play("idle", 0, std::numeric_limits<float>::quiet_NaN());  // no time at all
  EXPECT_NEAR(animator->NormalizedTime(0), 0.5f, 1e-5);

  animator->Play("idle", 0, 0.0f);  // layer 0 from 0: restarts the running state
  EXPECT_EQ(animator->NormalizedTime(0), 0.0f);
  Run(2);
  animator->Play("run");  // a new state without a time starts at 0
  EXPECT_EQ(animator->CurrentState(0), "run");
  EXPECT_EQ(animator->NormalizedTime(0), 0.0f);
  EXPECT_EQ(animator->CurrentState(1), "wave");  // the other layer goes on

  animator->Play("wave", Animator::NoLayer, 0.75f);  // found on its own layer
  EXPECT_NEAR(animator->NormalizedTime(1), 0.75f, 1e-6);

  engine::LogCapture log;
  animator->Play("fly");
  animator->Play("idle", 1);
  animator->Play("idle", 9);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no state 'fly'"));
  EXPECT_EQ(animator->CurrentState(0), "run");
}

TEST_F(AnimatorTest, DisabledAnimatorNeitherAdvancesNorMovesItsFigure) {
  Run(3);
  const float time = animator->NormalizedTime(0);
  animator->SetEnabled(false);
  EXPECT_FALSE(animator->IsPlaying(0));
  leg->GetTransform().SetLocalPosition({0, 7, 0});
  animator->Play("run", 0, 0.0f);  // noted, but nothing moves while disabled
  Run(6);
  EXPECT_EQ(LegPosition(), (Vec3{0, 7, 0}));
  EXPECT_EQ(animator->NormalizedTime(0), 0.0f);
  EXPECT_NE(time, 0.0f);

  animator->SetEnabled(true);
  Run(2);
  EXPECT_EQ(animator->CurrentState(0), "run");
  EXPECT_GT(leg->GetTransform().LocalEulerAngles().x, 0.0f);
}

TEST_F(AnimatorTest, WarmFramesAllocateNothing) {
  animator->Play("jump", 0, 0.0f);  // a curve channel on layer 0 beside the keys of layer 1
  Run(2);
  testsupport::AllocationScope scope;
  Run(20);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_NEAR(LegPosition().y, 2.0f, 1e-4);
}

TEST_F(AnimatorTest, EndlessTimesAndSpeedsStillCountForwardAndPose) {
  const auto saneLoop = [&] {
    const float time = animator->NormalizedTime(0);
    EXPECT_TRUE(std::isfinite(time) && time >= 1.0f) << time;
    EXPECT_GE(LegPosition().x, 0.0f);
    EXPECT_LE(LegPosition().x, 4.0f);
  };
  animator->Play("idle", 0, std::numeric_limits<float>::infinity());
  saneLoop();
  Run(1);
  saneLoop();
  animator->Play("idle", 0, 3e30f);
  saneLoop();

  animator->Play("idle", 0, 0.0f);
  animator->states[0].speed = 1e38f;  // set in code; a document cannot hold such a speed
  Run(2);
  saneLoop();
  animator->states[0].speed = std::numeric_limits<float>::infinity();
  Run(1);
  saneLoop();
}

TEST_F(AnimatorTest, StatesCopiedInCodeMoveTheirOwnFigure) {
  Run(1);  // the first figure's channels are bound to its own leg now
  auto other = std::make_unique<engine::SceneObject>("Other");
  engine::SceneObject& otherLeg = other->CreateChild("Leg");
  auto& copy = other->AddComponent<Animator>();
  copy.states = animator->states;
  scene.AddRoot(std::move(other));
  Run(2);
  EXPECT_NEAR(otherLeg.GetTransform().LocalPosition().x, 1.0f, 1e-5);
  EXPECT_NEAR(LegPosition().x, 1.5f, 1e-5);  // moved by its own animator only

  // Given its states only after it went live, a figure still moves once a state is played.
  engine::SceneObject& late = scene.CreateObject("Late");
  engine::SceneObject& lateLeg = late.CreateChild("Leg");
  auto& lateAnimator = late.AddComponent<Animator>();
  lateAnimator.states = animator->states;
  lateAnimator.Play("idle", 0, 0.0f);
  Run(2);
  EXPECT_NEAR(lateLeg.GetTransform().LocalPosition().x, 1.0f, 1e-5);
  EXPECT_NEAR(LegPosition().x, 2.5f, 1e-5);
}

TEST(AnimatorFields, ImpossibleValuesAreLoadErrors) {
  engine::RegisterVisualComponents();
  struct Case {
    const char* state;
    const char* path;
  };
  const Case cases[] = {
      {R"("name": "a", "length": -1)", "Bad.prefab: Animator.states[0].length"},
      {R"("name": "a", "length": 0)", "Bad.prefab: Animator.states[0].length"},
      {R"("name": "a", "speed": -2)", "Bad.prefab: Animator.states[0].speed"},
      {R"("name": "")", "Bad.prefab: Animator.states[0].name"},
      {R"("name": "a", "layer": 8)", "Bad.prefab: Animator.states[0].layer"},
      {R"("name": "a", "channels": [{"property": "colour"}])",
       "Bad.prefab: Animator.states[0].channels[0].property"},
      {R"("name": "a", "channels": [{"interpolation": "step"}])",
       "Bad.prefab: Animator.states[0].channels[0].interpolation"},
      {R"("name": "a", "channels": [{"keys": [{"time": 0.5}, {"time": 0.1}]}])",
       "Bad.prefab: Animator.states[0].channels[0].keys"},
      {R"("name": "a", "channels": [{"keys": [{"time": -1}]}])",
       "Bad.prefab: Animator.states[0].channels[0].keys[0].time"},
      {R"("name": "a"}, {"name": "a")", "Bad.prefab: Animator.states"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    std::vector<engine::FieldError> errors;
    const std::string text =
        std::string(R"({"components": [{"kind": "Animator", "states": [{)") + c.state + "}]}]}";
    EXPECT_EQ(engine::LoadTemplateText("Bad.prefab", text, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << engine::FormatFieldErrors(errors);
    EXPECT_EQ(errors[0].path, c.path);
  }
}

}  // namespace
