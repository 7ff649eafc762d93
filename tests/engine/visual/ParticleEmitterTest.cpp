/*
 * Drives particle emitters through a small world in fixed steps and checks how many particles are
 * alive, where they are and how they look. The fixture builds a scene and hands out silent
 * emitters; a test configures them, calls Play, runs frames and compares counts worked out by
 * hand. Those counts depend on timing: a burst fires in the frame that starts at its time, and a
 * particle does not age in the frame it is born. The last test needs no frames: it loads emitters
 * from document text, clones them and checks which field a bad value is blamed on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/visual/ParticleEmitter.h"
#include "engine/visual/VisualKinds.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/PumpFrames.h"

namespace {

using engine::ParticleEmitter;
using engine::SubEmitterTrigger;

// Frames of an eighth of a second: exact in binary, so cycle and lifetime ends fall on frames.
constexpr float Frame = 0.125f;

// Holds one world with one scene and a root object per test, so particles never carry over between
// tests. The density scale and the random generator are static and outlive the fixture, so SetUp
// and TearDown deal with them.
class ParticleEmitterTest : public testing::Test {
 protected:
  // The fixed seed makes random draws, such as lifetimes picked from a range, repeat from run to
  // run. Registration has to come before a document naming the "ParticleEmitter" kind is loaded.
  void SetUp() override {
    engine::RegisterVisualComponents();
    engine::Random::Seed(7);
  }
  // The density scale is shared by all emitters in the process. Without this reset, a test that
  // lowers it would thin out the bursts of the tests that follow.
  void TearDown() override { ParticleEmitter::SetDensityScale(1.0f); }

  // An emitter that does nothing until the test configures it and calls Play.
  ParticleEmitter& AddEmitter(engine::SceneObject& object) {
    // The emitter is configured before it is attached, because the object is already in a scene
    // and playOnAwake must be off by the time the emitter joins it. The object then owns it, and
    // the returned reference is valid only as long as the object keeps the component.
    auto emitter = std::make_unique<ParticleEmitter>();
    emitter->playOnAwake = false;
    emitter->rateOverTime = 0.0f;
    emitter->looping = false;
    // Speed 0 keeps particles at their birthplace, and a 10 s life outlasts the runs here, so a
    // test sees movement or deaths only when it sets them up itself.
    emitter->startSpeed = {0.0f, 0.0f};
    emitter->startLifetime = {10.0f, 10.0f};
    return static_cast<ParticleEmitter&>(object.AddComponent(std::move(emitter)));
  }
  // Eight frames make one simulated second.
  void Run(int frames) { testsupport::RunFrames(world, frames, Frame); }

  // The order of these members matters: scene is created from world and root from scene, and C++
  // initialises members in the order they are declared.
  engine::World world;
  engine::Scene& scene = world.CreateScene("Test");
  engine::SceneObject& root = scene.CreateObject("Effect");
};

// Follows the clock of two emitters side by side. Frame 1 covers 0 to 0.125 s and fires the burst
// at 0; frame 5 covers 0.5 to 0.625 s and fires the burst at 0.5.
TEST_F(ParticleEmitterTest, BurstRateAndLifetime) {
  ParticleEmitter& burst = AddEmitter(root);
  burst.duration = 2.0f;
  burst.bursts = {{0.0f, 20}, {0.5f, 5}, {3.0f, 99}};  // the last lies beyond the cycle
  burst.startLifetime = {0.5f, 0.5f};
  ParticleEmitter& rate = AddEmitter(scene.CreateObject("Rate"));
  rate.duration = 10.0f;
  rate.rateOverTime = 10.0f;
  burst.Play();
  rate.Play();

  Run(1);
  EXPECT_EQ(burst.ParticleCount(), 20);
  Run(3);
  // Four frames have run, but the particles have aged only three of them: 0.375 s of their 0.5 s
  // life.
  EXPECT_EQ(burst.ParticleCount(), 20);
  Run(1);  // 0.5 s after their birth the first burst's particles die as the second burst fires
  EXPECT_EQ(burst.ParticleCount(), 5);
  Run(3);  // 1 s
  EXPECT_EQ(burst.ParticleCount(), 5);
  EXPECT_EQ(rate.ParticleCount(), 10);
  Run(1);
  EXPECT_EQ(burst.ParticleCount(), 0);
  // An emitter with no particles is still emitting until its cycle ends, here at 1.125 s of 2 s.
  EXPECT_TRUE(burst.IsEmitting());
  Run(7);  // 2 s: the cycle of a non-looping emitter ends
  EXPECT_FALSE(burst.IsEmitting());
  EXPECT_FALSE(burst.IsAlive());
  // 10 per second for 2 s gives 20, and none has reached its 10 s life yet.
  EXPECT_EQ(rate.ParticleCount(), 20);
  for (const engine::Particle& p : rate.Particles()) {
    EXPECT_GT(p.remainingLife, 0.0f);
    EXPECT_LE(p.remainingLife, 10.0f);
  }
}

// A cycle is four frames and gives 3 + 1 = 4 particles, which all survive the test, so the count
// is the running total of what was emitted.
TEST_F(ParticleEmitterTest, LoopingRepeatsBurstsAndPlayRestartsTheCycle) {
  ParticleEmitter& emitter = AddEmitter(root);
  emitter.duration = 0.5f;
  emitter.looping = true;
  emitter.bursts = {{0.0f, 3}, {0.25f, 1}};
  emitter.Play();
  Run(8);  // two full cycles
  EXPECT_EQ(emitter.ParticleCount(), 8);
  EXPECT_TRUE(emitter.IsEmitting());

  Run(1);
  EXPECT_EQ(emitter.ParticleCount(), 11);  // the third cycle's first burst
  Run(1);
  emitter.Play();  // mid-cycle: the clock goes back to 0, so the first burst fires again
  EXPECT_EQ(emitter.CycleTime(), 0.0f);
  Run(1);
  // The 11 live particles survive the restart and the burst of 3 joins them. Had the clock run on,
  // this frame would have fired the burst of 1 at 0.25 s and given 12.
  EXPECT_EQ(emitter.ParticleCount(), 14);
}

// Stop ends emission but leaves particles to live out their time, while Clear removes particles
// but leaves emission running. One particle is born per frame, so after Stop they also die one per
// frame.
TEST_F(ParticleEmitterTest, StopLetsLiveParticlesFinishWithoutNewOnes) {
  ParticleEmitter& emitter = AddEmitter(root);
  emitter.duration = 5.0f;
  emitter.looping = true;
  emitter.rateOverTime = 8.0f;  // one a frame
  emitter.startLifetime = {1.0f, 1.0f};
  emitter.Play();
  Run(4);
  ASSERT_EQ(emitter.ParticleCount(), 4);

  emitter.Stop();
  EXPECT_FALSE(emitter.IsEmitting());
  EXPECT_TRUE(emitter.IsAlive());
  Run(4);
  EXPECT_EQ(emitter.ParticleCount(), 4);
  Run(1);  // the oldest has lived its second
  EXPECT_EQ(emitter.ParticleCount(), 3);
  Run(3);
  EXPECT_EQ(emitter.ParticleCount(), 0);
  EXPECT_FALSE(emitter.IsAlive());

  emitter.Play();
  Run(2);
  // Clear does not end the cycle: the emitter is empty here and yet still reports that it is
  // emitting.
  emitter.Clear();
  EXPECT_EQ(emitter.ParticleCount(), 0);
  EXPECT_TRUE(emitter.IsEmitting());
}

// The three emitters form a chain, parent to child to grandchild, so reaching the grandchild shows
// that the flag is passed on at each link and not just applied to direct sub-emitters.
TEST_F(ParticleEmitterTest, PlayAndStopReachSubEmittersOnlyWhenAsked) {
  ParticleEmitter& parent = AddEmitter(root);
  engine::SceneObject& childObject = root.CreateChild("Sparks");
  ParticleEmitter& child = AddEmitter(childObject);
  ParticleEmitter& grandchild = AddEmitter(childObject.CreateChild("Smoke"));
  parent.subEmitters = {{&child, SubEmitterTrigger::Play, 1}};
  child.subEmitters = {{&grandchild, SubEmitterTrigger::Play, 1}};

  parent.Play(false);
  EXPECT_TRUE(parent.IsEmitting());
  EXPECT_FALSE(child.IsEmitting());

  parent.Play(true);
  EXPECT_TRUE(child.IsEmitting());
  EXPECT_TRUE(grandchild.IsEmitting());

  parent.Stop(false);
  EXPECT_FALSE(parent.IsEmitting());
  EXPECT_TRUE(child.IsEmitting());
  parent.Stop(true);
  EXPECT_FALSE(child.IsEmitting());
  EXPECT_FALSE(grandchild.IsEmitting());

  // A sub-emitter that names its parent back ends the walk instead of recursing forever.
  grandchild.subEmitters = {{&parent, SubEmitterTrigger::Play, 1}};
  parent.Play(true);
  EXPECT_TRUE(grandchild.IsEmitting());
  parent.Stop(true);
  EXPECT_FALSE(grandchild.IsEmitting());

  // One on an inactive part of the effect is not started, so showing that part later does not
  // bring it back emitting.
  engine::SceneObject& dormantObject = root.CreateChild("Dormant");
  dormantObject.SetActive(false);
  ParticleEmitter& dormant = AddEmitter(dormantObject);
  dormant.bursts = {{0.0f, 5}};
  parent.subEmitters.push_back({&dormant, SubEmitterTrigger::Play, 1});
  parent.Play(true);
  EXPECT_FALSE(dormant.IsEmitting());
  dormantObject.SetActive(true);
  Run(2);
  EXPECT_FALSE(dormant.IsEmitting());
  EXPECT_EQ(dormant.ParticleCount(), 0);
}

// Parent particles are born in frame 1 and reach their 0.25 s life in frame 3. Each birth yields 1
// particle and each death 2, so 3 parents give 3 births and 6 deaths.
TEST_F(ParticleEmitterTest, BirthAndDeathSubEmittersEmitWhereParticlesAre) {
  root.GetTransform().SetPosition({5, 0, 0});
  ParticleEmitter& parent = AddEmitter(root);
  parent.shape = engine::ParticleShape::Point;
  parent.bursts = {{0.0f, 3}};
  parent.startLifetime = {0.25f, 0.25f};
  ParticleEmitter& births = AddEmitter(root.CreateChild("Births"));
  ParticleEmitter& deaths = AddEmitter(root.CreateChild("Deaths"));
  deaths.startLifetime = {1.0f, 1.0f};
  parent.subEmitters = {{&births, SubEmitterTrigger::Birth, 1}, {&deaths, SubEmitterTrigger::Death, 2}};
  // Triggers that lead back to the parent are ignored rather than feeding it without end.
  births.subEmitters = {{&parent, SubEmitterTrigger::Birth, 1}};
  deaths.subEmitters = {{&deaths, SubEmitterTrigger::Birth, 1}};
  parent.Play();

  Run(1);
  EXPECT_EQ(parent.ParticleCount(), 3);
  EXPECT_EQ(births.ParticleCount(), 3);
  EXPECT_EQ(deaths.ParticleCount(), 0);
  // The triggers add particles directly; the sub-emitter is never played and does not count as
  // emitting.
  EXPECT_FALSE(births.IsEmitting());
  Run(2);
  EXPECT_EQ(parent.ParticleCount(), 0);
  EXPECT_EQ(deaths.ParticleCount(), 6);
  for (const engine::Particle& p : deaths.Particles()) {
    EXPECT_NEAR(p.position.x, 5.0f, 1e-4);  // speed 0: where the parent's particles were
  }
}

// The scale multiplies both sources: at 0.5 a burst of 20 gives 10, and 8 per second gives 4 over
// one second. Values above 1 act as 1.
TEST_F(ParticleEmitterTest, DensityScaleScalesBurstsAndRates) {
  struct Case {
    float scale;
    int fromBurst;
    int fromRate;  // over one second at 8 per second
  };
  for (const Case c : {Case{1.0f, 20, 8}, Case{0.5f, 10, 4}, Case{0.0f, 0, 0}, Case{2.0f, 20, 8}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    // Set before Play, so that the burst at time 0 is already scaled.
    ParticleEmitter::SetDensityScale(c.scale);
    engine::SceneObject& object = scene.CreateObject("Scaled");
    ParticleEmitter& burst = AddEmitter(object);
    burst.bursts = {{0.0f, 20}};
    ParticleEmitter& rate = AddEmitter(object);
    rate.rateOverTime = 8.0f;
    burst.Play();
    rate.Play();
    Run(8);
    EXPECT_EQ(burst.ParticleCount(), c.fromBurst);
    EXPECT_EQ(rate.ParticleCount(), c.fromRate);
    world.Destroy(object);
  }
  EXPECT_EQ(ParticleEmitter::DensityScale(), 1.0f);  // 2 was clamped
}

TEST_F(ParticleEmitterTest, GravityAndSimulationSpace) {
  ParticleEmitter& falling = AddEmitter(root);
  falling.shape = engine::ParticleShape::Point;
  falling.gravityModifier = 2.0f;
  falling.bursts = {{0.0f, 1}};
  engine::SceneObject& carrier = scene.CreateObject("Carrier");
  ParticleEmitter& carried = AddEmitter(carrier);
  carried.simulationSpace = engine::SimulationSpace::Local;
  carried.bursts = {{0.0f, 1}};
  ParticleEmitter& left = AddEmitter(carrier);  // world space: stays where it was born
  left.bursts = {{0.0f, 1}};
  falling.Play();
  carried.Play();
  left.Play();
  Run(1);

  const int steps = 8;
  Run(steps);
  // The carrier moves only after both particles are born at z 0. The local one follows it to 3 and
  // the world one stays at 0.
  carrier.GetTransform().SetPosition({0, 0, 3});
  Run(1);
  // Velocity gains g·dt each step before the particle moves by it.
  const float g = ParticleEmitter::Gravity * 2.0f;
  // Nine frames move the particle after its birth frame. Its speed after frame k is k·g·dt, so the
  // fall is g·dt² × (1 + 2 + … + 9) = 45·g·dt², which is the 9 × 10 / 2 written here.
  const float expected = -g * Frame * Frame * static_cast<float>((steps + 1) * (steps + 2)) / 2.0f;
  ASSERT_EQ(falling.ParticleCount(), 1);
  EXPECT_NEAR(falling.Particles()[0].position.y, expected, 1e-3);
  ASSERT_EQ(carried.ParticleCount(), 1);
  EXPECT_NEAR(carried.Particles()[0].position.z, 3.0f, 1e-5);
  EXPECT_NEAR(left.Particles()[0].position.z, 0.0f, 1e-5);
}

TEST_F(ParticleEmitterTest, OverLifetimeCurvesAndPoolLimit) {
  ParticleEmitter& emitter = AddEmitter(root);
  // The burst asks for 10 but the pool holds 4; the surplus is dropped.
  emitter.maxParticles = 4;
  emitter.bursts = {{0.0f, 10}};
  emitter.startLifetime = {1.0f, 1.0f};
  emitter.startSize = {2.0f, 2.0f};
  emitter.startColor = {1.0f, 0.5f, 0.0f, 1.0f};
  // Falls from 1 at birth to 0 at death. The curve is read by the share of life used up, and its
  // value multiplies the start size.
  emitter.sizeOverLifetime = engine::Curve::Linear(0, 1, 1, 0);
  emitter.colorOverLifetime.keys = {{0.0f, engine::Color::White()}, {1.0f, engine::Color::Clear()}};
  emitter.Play();
  Run(1);
  Run(3);  // half a second after birth (the first frame did not age them)
  ASSERT_EQ(emitter.ParticleCount(), 4);
  const engine::Particle& p = emitter.Particles()[0];
  EXPECT_NEAR(p.size, 1.25f, 1e-4);  // 2 × (1 − 0.375)
  // The gradient multiplies the start colour per channel: green is 0.5 × 0.625 = 0.3125 and alpha
  // is 1 × 0.625.
  EXPECT_NEAR(p.color.g, 0.5f * 0.625f, 1e-4);
  EXPECT_NEAR(p.color.a, 0.625f, 1e-4);
  EXPECT_NEAR(p.remainingLife, 0.625f, 1e-5);
}

TEST_F(ParticleEmitterTest, WarmFramesAllocateNothing) {
  ParticleEmitter& emitter = AddEmitter(root);
  emitter.looping = true;
  emitter.duration = 0.5f;
  emitter.rateOverTime = 40.0f;
  emitter.bursts = {{0.0f, 10}};
  emitter.startLifetime = {0.3f, 0.6f};
  emitter.colorOverLifetime.keys = {{0.0f, engine::Color::White()}, {1.0f, engine::Color::Clear()}};
  ParticleEmitter& deaths = AddEmitter(root.CreateChild("Deaths"));
  emitter.subEmitters = {{&deaths, SubEmitterTrigger::Death, 1}};
  emitter.Play();
  // Warming up for 2.5 s, five cycles and over four times the longest life of the main emitter,
  // lets its storage settle before allocations are counted.
  Run(20);
  testsupport::AllocationScope scope;
  Run(40);
  EXPECT_EQ(scope.Count(), 0u);
  // Shows that the death trigger really ran, so the zero above covers sub-emission too. These
  // particles live 10 s, so none expires during the test.
  EXPECT_GT(deaths.ParticleCount(), 0);
}

// Loads a nested emitter, clones it and reads the fields from the clone, so a field lost in either
// step shows up.
TEST_F(ParticleEmitterTest, FieldsLoadCloneAndRefuseImpossibleValues) {
  const std::string good = R"({"name": "Efx", "children": [{"name": "Sparks", "components": [
      {"kind": "ParticleEmitter", "duration": 0.6, "looping": false, "rateOverTime": 3,
       "bursts": [{"time": 0.1, "count": 12}], "startLifetime": {"min": 0.2, "max": 0.4},
       "startColor": "#FF0000", "shape": "sphere", "shapeRadius": 0.5, "maxParticles": 32,
       "simulationSpace": "local",
       "subEmitters": [{"emitter": {"ref": "Sparks/Tail", "component": "ParticleEmitter"},
                        "trigger": "death", "count": 2}]}],
      "children": [{"name": "Tail", "components": [{"kind": "ParticleEmitter"}]}]}]})";
  std::vector<engine::FieldError> errors;
  const auto loaded = engine::LoadTemplateText("Efx.prefab", good, errors);
  ASSERT_NE(loaded, nullptr) << engine::FormatFieldErrors(errors);
  const auto copy = engine::CloneTree(*loaded);
  const auto* emitter = copy->FindChild("Sparks")->GetComponent<ParticleEmitter>();
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->duration, 0.6f);
  EXPECT_FALSE(emitter->looping);
  EXPECT_EQ(emitter->bursts.size(), 1u);
  EXPECT_EQ(emitter->bursts[0].count, 12);
  EXPECT_EQ(emitter->startLifetime.max, 0.4f);
  EXPECT_EQ(emitter->startColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(emitter->shape, engine::ParticleShape::Sphere);
  EXPECT_EQ(emitter->maxParticles, 32);
  EXPECT_EQ(emitter->simulationSpace, engine::SimulationSpace::Local);
  ASSERT_EQ(emitter->subEmitters.size(), 1u);
  EXPECT_EQ(emitter->subEmitters[0].trigger, SubEmitterTrigger::Death);
  // The copy's sub-emitter is the copy's own tail, not the prototype's.
  EXPECT_EQ(emitter->subEmitters[0].emitter.Get(),
            copy->FindChild("Sparks/Tail")->GetComponent<ParticleEmitter>());

  struct Case {
    const char* fields;
    const char* path;
  };
  // An element's own fault is reported with its index, as in bursts[1].time, while keys out of
  // order are blamed on the whole list. A range with max below min is blamed on its max, but a
  // bound outside the allowed values on the range itself.
  const Case cases[] = {
      {R"("duration": -1)", "Bad.prefab: ParticleEmitter.duration"},
      {R"("duration": 0)", "Bad.prefab: ParticleEmitter.duration"},
      {R"("rateOverTime": -5)", "Bad.prefab: ParticleEmitter.rateOverTime"},
      {R"("bursts": [{"time": 0, "count": 1}, {"time": -0.5, "count": 1}])",
       "Bad.prefab: ParticleEmitter.bursts[1].time"},
      {R"("bursts": [{"count": -3}])", "Bad.prefab: ParticleEmitter.bursts[0].count"},
      {R"("startLifetime": {"min": 0, "max": 1})", "Bad.prefab: ParticleEmitter.startLifetime"},
      {R"("startSize": {"min": -1, "max": 1})", "Bad.prefab: ParticleEmitter.startSize"},
      {R"("startSpeed": {"min": 3, "max": 1})", "Bad.prefab: ParticleEmitter.startSpeed.max"},
      {R"("shape": "cube")", "Bad.prefab: ParticleEmitter.shape"},
      {R"("coneAngle": 120)", "Bad.prefab: ParticleEmitter.coneAngle"},
      {R"("maxParticles": 0)", "Bad.prefab: ParticleEmitter.maxParticles"},
      {R"("colorOverLifetime": [{"time": 0.5}, {"time": 0.2}])",
       "Bad.prefab: ParticleEmitter.colorOverLifetime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The list is reused, and the check below expects exactly one error per case.
    errors.clear();
    const std::string text =
        std::string(R"({"components": [{"kind": "ParticleEmitter", )") + c.fields + "}]}";
    EXPECT_EQ(engine::LoadTemplateText("Bad.prefab", text, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << engine::FormatFieldErrors(errors);
    EXPECT_EQ(errors[0].path, c.path);
  }
}

}  // namespace
