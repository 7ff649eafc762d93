#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "engine/visual/ParticleEmitter.h"
#include "game/effects/EffectController.h"
#include "game/effects/SceneEffectController.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::SceneEffectController;
using engine::ParticleEmitter;
using engine::SceneObject;

// The win effect: a root emitter whose "play" sub-emitter sits outside the effect's tree, and a
// child emitter. The speed-up effect is left unset.
constexpr const char* EffectsScene = R"({
  "name": "Main",
  "objects": [
    { "name": "SceneEffects",
      "components": [ { "kind": "SceneEffectController", "WinEffect": { "ref": "Win" } } ] },
    { "name": "Win",
      "components": [ { "kind": "ParticleEmitter", "playOnAwake": false,
                        "subEmitters": [ { "emitter": { "ref": "Elsewhere", "component": "ParticleEmitter" },
                                           "trigger": "play" } ] } ],
      "children": [ { "name": "Confetti", "components": [ { "kind": "ParticleEmitter", "playOnAwake": false } ] } ] },
    { "name": "Elsewhere", "components": [ { "kind": "ParticleEmitter", "playOnAwake": false } ] }
  ]
})";

class SceneEffectControllerTest : public gametest::GameWorld {
 protected:
  void TearDown() override {
    GameWorld::TearDown();
    EXPECT_EQ(SceneEffectController::Instance(), nullptr) << "a destroyed controller is not left behind";
  }
  static bool Emitting(const SceneObject* object) {
    return object != nullptr && object->GetComponent<ParticleEmitter>()->IsEmitting();
  }
};

TEST_F(SceneEffectControllerTest, LastControllerToStartIsTheInstance) {
  EXPECT_EQ(SceneEffectController::Instance(), nullptr);
  m_battle->CreateObject("A").AddComponent<SceneEffectController>();
  auto& second = m_battle->CreateObject("B").AddComponent<SceneEffectController>();
  Frame();
  EXPECT_EQ(SceneEffectController::Instance(), &second);
  auto& third = m_battle->CreateObject("C").AddComponent<SceneEffectController>();
  Frame();
  EXPECT_EQ(SceneEffectController::Instance(), &third);
}

TEST_F(SceneEffectControllerTest, StartsAndStopsEachEmitterAloneUnlikeTheEffectPool) {
  const std::vector<SceneObject*> roots = LoadObjects(EffectsScene);
  Frame();
  SceneEffectController* effects = SceneEffectController::Instance();
  ASSERT_NE(effects, nullptr);
  SceneObject* win = roots[1];
  SceneObject* confetti = win->FindChild("Confetti");
  SceneObject* elsewhere = roots[2];

  // Every emitter of the hierarchy is started by itself; the root's sub-emitter is not.
  effects->PlayWinEffect(true);
  EXPECT_TRUE(Emitting(win));
  EXPECT_TRUE(Emitting(confetti));
  EXPECT_FALSE(Emitting(elsewhere));
  effects->PlayWinEffect(false);
  EXPECT_FALSE(Emitting(win));
  EXPECT_FALSE(Emitting(confetti));

  // The pool's controller starts and stops each emitter with its sub-emitters.
  auto& controller = m_battle->CreateObject("Tail").AddComponent<Brindle::EffectController>();
  controller.Play(*win);
  EXPECT_TRUE(Emitting(elsewhere));
  effects->PlayWinEffect(false);
  EXPECT_TRUE(Emitting(elsewhere)) << "stopped alone, the root leaves its sub-emitter running";
  controller.Stop(*win);
  EXPECT_FALSE(Emitting(elsewhere));

  // Restarting after a stop starts every emitter again; live particles outlast the stop.
  effects->PlayWinEffect(true);
  Frame(10);
  effects->PlayWinEffect(false);
  EXPECT_GT(win->GetComponent<ParticleEmitter>()->ParticleCount(), 0);
  effects->PlayWinEffect(true);
  EXPECT_TRUE(Emitting(win));
  EXPECT_TRUE(Emitting(confetti));

  effects->PlaySpeedUpEffect(true);  // no speed-up effect set: nothing happens
}

}  // namespace
