/*
 * Checks that a MotionController acts as one handle on the animators and bodies below its entity.
 * Initial binds the controller to the entity and gathers the animators of active objects into a
 * list; Play and Active then run over that list, and AddForce needs the owner that Initial set.
 * The tests therefore decide what is active before Initial runs.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/Animator.h"
#include "game/entities/BaseEntity.h"
#include "game/movement/MotionController.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using engine::Animator;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec3;

class MotionControllerTest : public gametest::GameWorld {
 protected:
  // An animator with a looping idle and run state on layer 0.
  static Animator& AddAnimator(SceneObject& object) {
    // A length of 1 second makes the normalized time equal the seconds played, so 30 frames of
    // 1/60 s give about 0.5.
    auto& animator = object.AddComponent<Animator>();
    for (const char* name : {"Take 001", "run"}) {
      engine::AnimationState state;
      state.name = name;
      state.length = 1.0f;
      animator.states.push_back(state);
    }
    return animator;
  }
};

TEST_F(MotionControllerTest, DrivesTheAnimatorsGatheredFromActiveObjectsTogether) {
  SceneObject& human = m_battle->CreateObject("Human");
  auto& entity = human.AddComponent<Brindle::BaseEntity>();
  Animator& body = AddAnimator(human);
  Animator& legs = AddAnimator(human.CreateChild("Legs"));
  SceneObject& spare = human.CreateChild("Spare");
  spare.SetActive(false);
  Animator& hidden = AddAnimator(spare);

  Brindle::MotionController& motion = entity.motionController;
  motion.Initial(&entity);
  EXPECT_EQ(motion.Self(), &entity);
  ASSERT_EQ(motion.Animators().size(), 2u);
  EXPECT_EQ(motion.Animators()[0].Get(), &body);
  EXPECT_EQ(motion.Animators()[1].Get(), &legs);

  // With a start time the state starts over, even when it is already playing.
  motion.Play("run", true);
  Frame(30);
  // Shows that the state had moved on; without this the zero after the second Play would prove
  // nothing.
  ASSERT_GT(legs.NormalizedTime(0), 0.3f);
  motion.Play("run", true);
  EXPECT_EQ(body.CurrentState(0), "run");
  EXPECT_FLOAT_EQ(legs.NormalizedTime(0), 0.0f);
  // Without one, a state already playing keeps its time.
  Frame(30);
  const float time = legs.NormalizedTime(0);
  // No frame runs in between, so the time must match exactly.
  motion.Play("run", false);
  EXPECT_FLOAT_EQ(legs.NormalizedTime(0), time);

  // Active switches only the enabled flags, and Play leaves them alone.
  motion.Active(false);
  EXPECT_FALSE(body.Enabled());
  EXPECT_FALSE(legs.Enabled());
  EXPECT_TRUE(hidden.Enabled()) << "not gathered: inactive when Initial ran";
  motion.Play("Take 001", true);
  EXPECT_FALSE(body.Enabled());
  EXPECT_EQ(body.CurrentState(0), "Take 001");
  motion.Active(true);
  EXPECT_TRUE(legs.Enabled());

  // A controller destroyed since Initial is skipped.
  m_world->Destroy(body);
  Frame();
  motion.Active(false);
  motion.Play("run", true);
  // The legs come after the destroyed entry in the list, so this also shows that the loop goes on
  // past it.
  EXPECT_FALSE(legs.Enabled());
}

TEST_F(MotionControllerTest, AddForcePushesEveryDynamicBodyLeftWhateverItsMass) {
  SceneObject& root = m_battle->CreateObject("Ragdoll");
  auto& entity = root.AddComponent<Brindle::BaseEntity>();
  auto& light = root.AddComponent<Rigidbody>();
  auto& heavy = root.CreateChild("Heavy").AddComponent<Rigidbody>();
  heavy.SetMass(10.0f);
  auto& pinned = root.CreateChild("Pinned").AddComponent<Rigidbody>();
  pinned.SetKinematic(true);
  SceneObject& spare = root.CreateChild("Spare");
  spare.SetActive(false);
  auto& skipped = spare.AddComponent<Rigidbody>();
  for (Rigidbody* body : {&light, &heavy, &pinned, &skipped}) body->SetUseGravity(false);

  entity.motionController.AddForce();  // before Initial: no owner, nothing to push
  entity.motionController.Initial(&entity);
  entity.motionController.AddForce();
  // Two frames of 1/60 s are longer than the 0.02 s fixed step, so at least one step applies the
  // push. Both bodies end at -1, even the one with a mass of 10, as the push is a change of
  // velocity. A value of -2 would mean that the call before Initial had counted.
  Frame(2);
  for (Rigidbody* body : {&light, &heavy}) {
    EXPECT_NEAR(body->Velocity().x, -1.0f, 1e-4f);
    EXPECT_NEAR(body->Velocity().y, 0.0f, 1e-4f);
  }
  EXPECT_EQ(pinned.Velocity(), (Vec3{0, 0, 0}));
  spare.SetActive(true);
  EXPECT_EQ(skipped.Velocity(), (Vec3{0, 0, 0}));
}

}  // namespace
