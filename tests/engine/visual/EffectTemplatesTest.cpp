// The game's particle effect templates load through the template library and play out within the
// time the effect pool keeps an instance before it takes it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "engine/visual/ParticleEmitter.h"
#include "engine/visual/VisualKinds.h"

namespace {

using engine::ParticleEmitter;

struct EffectCase {
  const char* assetPath;
  float recoverySeconds;  // what the game passes to the effect pool for it
  int minimumPeak;        // particles alive together at the fullest moment, at least
};

class EffectTemplates : public testing::TestWithParam<EffectCase> {};

TEST_P(EffectTemplates, LoadsPlaysAndEndsBeforeItIsRecovered) {
  const EffectCase& effect = GetParam();
  engine::RegisterVisualComponents();
  ParticleEmitter::SetDensityScale(1.0f);
  engine::Random::Seed(3);
  engine::World world;
  engine::Scene& scene = world.CreateScene("Test");
  engine::TemplateLibrary library;
  engine::SceneObject* instance = library.Instantiate(effect.assetPath, scene);
  ASSERT_NE(instance, nullptr);
  instance->GetTransform().SetPosition({1, 0, 30});

  std::vector<ParticleEmitter*> emitters;
  instance->GetComponentsInChildren(emitters);
  ASSERT_FALSE(emitters.empty());
  // What the effect pool does: every emitter of the instance, each with its sub-emitters.
  for (ParticleEmitter* emitter : emitters) emitter->Play(true);

  constexpr float Frame = 1.0f / 60.0f;
  const int frames = static_cast<int>(effect.recoverySeconds / Frame);
  int peak = 0;
  std::vector<int> peakPerEmitter(emitters.size(), 0);
  for (int i = 0; i < frames; ++i) {
    world.RunFrame(Frame);
    int alive = 0;
    for (std::size_t e = 0; e < emitters.size(); ++e) {
      alive += emitters[e]->ParticleCount();
      peakPerEmitter[e] = std::max(peakPerEmitter[e], emitters[e]->ParticleCount());
    }
    peak = std::max(peak, alive);
  }
  EXPECT_GE(peak, effect.minimumPeak);
  for (std::size_t e = 0; e < emitters.size(); ++e) {
    SCOPED_TRACE(emitters[e]->Owner().Name());
    EXPECT_LE(emitters[e]->duration, effect.recoverySeconds);
    EXPECT_GT(peakPerEmitter[e], 0) << "every emitter of the effect shows something";
    EXPECT_FALSE(emitters[e]->IsAlive()) << "still alive when the pool takes the instance back";
  }
}

INSTANTIATE_TEST_SUITE_P(
    GameEffects, EffectTemplates,
    testing::Values(EffectCase{"Assets/Project/Prefabs/Effect/Efx_PurseBurst.prefab", 0.6f, 20},
                    EffectCase{"Assets/Project/Prefabs/Effect/Efx_SprayBlood.prefab", 2.0f, 30}),
    [](const testing::TestParamInfo<EffectCase>& param) {
      return std::string(param.index == 0 ? "PurseBurst" : "SprayBlood");
    });

}  // namespace
