#pragma once

// A world with one scene for the tween component tests, and a frame pump with exact frame times.

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/PumpFrames.h"

namespace TovikFrameWork::tweentest {

class TweenWorld : public ::testing::Test {
 protected:
  // Frame times are binary fractions so that sums and end tests are exact.
  void Frames(int count, float seconds = 0.25f) { testsupport::RunFrames(world, count, seconds); }
  engine::SceneObject& Make(const char* name) { return scene.CreateObject(name); }

  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
};

}  // namespace TovikFrameWork::tweentest
