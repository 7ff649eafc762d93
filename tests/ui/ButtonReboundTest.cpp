/*
 * Presses a scene button through ButtonRebound and checks when its click action runs and how the
 * button's scale moves, with and without a SafeButton beside it. Each test gets a new world, and
 * the click listener appends its time to one shared list, counted in unscaled seconds from the
 * last Begin(). A test therefore adds its components, runs a frame, calls Begin(), presses, and
 * advances with RunUntil() before it reads the list or the scale.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "ui/ButtonRebound.h"
#include "ui/Effect.h"
#include "ui/SafeButton.h"

namespace {

using Brindle::ButtonRebound;
using Brindle::SafeButton;

constexpr float Step = 0.01f;

class ButtonReboundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.emplace();
    button = &world->CreateScene("Launcher").CreateObject("Button");
  }
  void TearDown() override {
    // The time scale is static and outlives the world, so a test that stopped time must not pass
    // that on to the next one.
    engine::Time::SetTimeScale(1.0f);
    world.reset();
  }

  ButtonRebound& Rebound(bool withSafeButton) {
    if (withSafeButton) button->AddComponent<SafeButton>();
    auto& rebound = button->AddComponent<ButtonRebound>();
    rebound.onClick.AddListener([this] { actions.push_back(Now()); });
    return rebound;
  }
  // Unscaled time keeps growing while the time scale is 0. On scaled time RunUntil() would then
  // spin to its frame limit.
  double Now() const { return engine::Time::UnscaledTimeSinceStart() - m_start; }
  void Begin() { m_start = engine::Time::UnscaledTimeSinceStart(); }
  // Runs frames of Step until `seconds` after Begin().
  void RunUntil(double seconds) {
    // The 1e-6 absorbs rounding in the summed steps, so 0.1 s takes ten frames and not an
    // eleventh. The frame limit ends the loop if the clock stands still.
    for (int i = 0; i < 100000 && Now() + 1e-6 < seconds; ++i) world->RunFrame(Step);
  }

  std::optional<engine::World> world;
  // Owned by the world: it dangles once the world is reset, until SetUp() assigns it again.
  engine::SceneObject* button = nullptr;
  std::vector<double> actions;  // when each action ran, seconds after Begin()

 private:
  double m_start = 0.0;
};

TEST_F(ButtonReboundTest, TwoPressesRunTheActionsTheGuardAllows) {
  struct Case {
    bool safeButton;
    double gap;  // seconds between the presses
    std::size_t actions;
  };
  const Case cases[] = {
      {true, 0.15, 1},   // the second press ends at 0.35 s, inside the first one's lock
      {true, 0.8, 2},    // the lock is over by then
      {false, 0.15, 2},  // nothing guards the button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "safeButton " << c.safeButton << ", gap " << c.gap);
    // Every case starts in a new world, so no lock or component carries over. The list belongs to
    // the fixture, not the world, and is cleared by hand.
    TearDown();
    SetUp();
    actions.clear();
    ButtonRebound& rebound = Rebound(c.safeButton);
    world->RunFrame(Step);
    Begin();
    rebound.btnClick();
    RunUntil(c.gap);
    rebound.btnClick();
    RunUntil(c.gap + 1.0);
    // Stops here on a wrong count, because the entries are read by index below.
    ASSERT_EQ(actions.size(), c.actions);
    // Each action runs when its animation (0.2 s) ends, not when it is pressed.
    EXPECT_NEAR(actions[0], 0.2, 2 * Step);
    if (c.actions == 2) {
      EXPECT_NEAR(actions[1], c.gap + 0.2, 2 * Step);
    }
  }
}

TEST_F(ButtonReboundTest, ReboundRestsAtUnitScaleWhateverTheScaleBefore) {
  ButtonRebound& rebound = Rebound(false);
  button->GetTransform().SetLocalScale({2, 2, 1});
  world->RunFrame(Step);
  Begin();
  rebound.btnClick();
  RunUntil(0.1);
  const engine::Vec3 squashed = button->GetTransform().LocalScale();
  // Halfway through the 0.2 s, x is about 0.1 below the 2 it started from, while z keeps its 1.
  EXPECT_NEAR(squashed.x, 1.9f, 0.03f);
  EXPECT_NEAR(squashed.z, 1.0f, 1e-4f);
  RunUntil(0.5);
  const engine::Vec3 rest = button->GetTransform().LocalScale();
  EXPECT_FLOAT_EQ(rest.x, 1.0f);
  EXPECT_FLOAT_EQ(rest.y, 1.0f);
  EXPECT_FLOAT_EQ(rest.z, 1.0f);
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ButtonReboundTest, StoppedTimeHoldsOnlyTheQuickPress) {
  // No guard here, so the waiting quick press cannot block the second one.
  ButtonRebound& rebound = Rebound(false);
  world->RunFrame(Step);
  engine::Time::SetTimeScale(0.0f);
  Begin();
  rebound.ClickQuickly();
  RunUntil(1.0);
  EXPECT_TRUE(actions.empty()) << "the punch runs on scaled time";
  rebound.btnClick();
  RunUntil(1.5);
  EXPECT_EQ(actions.size(), 1u) << "the squash runs on unscaled time";
  // The punch still has its scaled 0.2 s to run, so it ends near 1.7 s, before the check at 2.0 s.
  engine::Time::SetTimeScale(1.0f);
  RunUntil(2.0);
  EXPECT_EQ(actions.size(), 2u) << "the punch goes on once time runs";
}

TEST_F(ButtonReboundTest, QuickPressPunchesAndComesBackToItsScale) {
  ButtonRebound& rebound = Rebound(true);
  button->GetTransform().SetLocalScale({2, 2, 1});
  world->RunFrame(Step);
  Begin();
  rebound.ClickQuickly();
  RunUntil(0.1);
  EXPECT_LT(button->GetTransform().LocalScale().x, 2.0f);
  RunUntil(0.5);
  // Unlike btnClick(), which rests at 1, the quick press returns to the 2 set before it.
  EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().x, 2.0f);
  EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().z, 1.0f);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_NEAR(actions[0], 0.2, 2 * Step);
  EXPECT_TRUE(button->GetComponent<SafeButton>()->isTouching) << "the accepted press locks the button";
  RunUntil(0.8);
  EXPECT_FALSE(button->GetComponent<SafeButton>()->isTouching);
}

TEST_F(ButtonReboundTest, PressWithoutActionStillLocksTheGuard) {
  button->AddComponent<SafeButton>();
  world->RunFrame(Step);
  Brindle::Effect::rebound(button->GetTransform(), nullptr);
  Begin();
  RunUntil(0.3);
  EXPECT_TRUE(button->GetComponent<SafeButton>()->isTouching);
}

TEST_F(ButtonReboundTest, ComponentsRemovedDuringThePressAreLeftAlone) {
  ButtonRebound& rebound = Rebound(true);
  world->RunFrame(Step);
  Begin();
  rebound.btnClick();
  rebound.ClickQuickly();
  RunUntil(0.1);
  // The button's behaviour goes while both animations run: they finish without calling it.
  world->Destroy(rebound);
  RunUntil(0.5);
  EXPECT_TRUE(actions.empty());

  // A guard removed while it holds its lock: the unlock finds nothing, the next press is free.
  auto& fresh = button->AddComponent<ButtonRebound>();
  fresh.onClick.AddListener([this] { actions.push_back(Now()); });
  // Makes sure the lock is really held at 0.5 s. Otherwise removing the guard would prove nothing.
  ASSERT_TRUE(button->GetComponent<SafeButton>()->isTouching);
  world->Destroy(*button->GetComponent<SafeButton>());
  RunUntil(0.6);
  fresh.btnClick();
  RunUntil(1.5);
  EXPECT_EQ(actions.size(), 1u);
}

}  // namespace
