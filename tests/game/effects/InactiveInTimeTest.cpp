#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "game/effects/InactiveInTime.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using InactiveInTimeTest = gametest::GameWorld;

TEST_F(InactiveInTimeTest, HidesItsObjectAfterAFullWaitRestartedOnEveryActivation) {
  engine::SceneObject& popup = m_battle->CreateObject("Popup");
  popup.SetActive(false);
  popup.AddComponent<Brindle::InactiveInTime>().inTime = 0.5f;

  popup.SetActive(true);
  Frame(18);  // 0.3 s
  ASSERT_TRUE(popup.ActiveSelf());

  // Hidden and shown again mid-wait: the old wait is dropped (it would have ended 0.15 s after
  // the second showing) and a new full one begins.
  popup.SetActive(false);
  Frame(3);
  popup.SetActive(true);
  Frame(18);  // 0.3 s after the second showing, 0.65 s after the first
  EXPECT_TRUE(popup.ActiveSelf());
  Frame(20);  // past 0.5 s after the second showing
  EXPECT_FALSE(popup.ActiveSelf());

  // The game's time scale stretches the wait.
  engine::Time::SetTimeScale(0.5f);
  popup.SetActive(true);
  Frame(45);  // 0.375 s of scaled time
  EXPECT_TRUE(popup.ActiveSelf());
  Frame(20);
  EXPECT_FALSE(popup.ActiveSelf());
  engine::Time::SetTimeScale(1.0f);
}

}  // namespace
