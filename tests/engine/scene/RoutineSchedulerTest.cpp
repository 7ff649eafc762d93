/*
 * Checks routines started with StartDetached, which belong to no component: they advance once per
 * frame, ignore the stops made for components, end through StopDetached and are destroyed with
 * their world.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/World.h"

namespace {

// Sets its flag when the routine frame holding it is destroyed.
struct FrameGone {
  bool* gone;
  ~FrameGone() { *gone = true; }
};

engine::Routine CountFrames(int* frames, bool* gone) {
  // Lives in the coroutine frame. The loop below has no exit, so its destructor runs only when the
  // suspended frame is destroyed.
  const FrameGone guard{gone};
  for (;;) {
    ++*frames;
    co_await engine::NextFrame{};
  }
}

TEST(RoutineScheduler, DetachedRoutineRunsUntilStoppedById) {
  engine::World world;
  engine::Component& bystander = world.CreateScene("S").CreateObject("O").AddComponent<engine::Component>();
  int frames = 0;
  bool gone = false;
  const engine::RoutineId id = world.Routines().StartDetached(CountFrames(&frames, &gone));
  EXPECT_EQ(frames, 1) << "runs to its first wait at once";
  world.RunFrame(0.02f);
  world.RunFrame(0.02f);
  EXPECT_EQ(frames, 3);

  // No component's stop reaches it, not even with its id.
  world.Routines().StopAll(bystander);
  world.Routines().Stop(bystander, id);
  EXPECT_TRUE(world.Routines().IsDetachedRunning(id));
  EXPECT_FALSE(world.Routines().IsRunning(bystander, id));

  world.Routines().StopDetached(id);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(world.Routines().IsDetachedRunning(id));
  world.RunFrame(0.02f);
  EXPECT_EQ(frames, 3);
}

TEST(RoutineScheduler, DetachedRoutineEndsWithItsWorld) {
  int frames = 0;
  bool gone = false;
  auto world = std::make_unique<engine::World>();
  world->Routines().StartDetached(CountFrames(&frames, &gone));
  // The routine is still waiting here, so the world has to destroy its frame.
  world.reset();
  EXPECT_TRUE(gone);
}

}  // namespace
