#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/ParticleEmitter.h"
#include "game/effects/EffectManager.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::EffectManager;
using engine::SceneObject;
using engine::Vec3;

constexpr const char* Spark = "Efx_TestSpark";  // tests/fixtures/game/effects

class EffectManagerTest : public gametest::GameWorld {
 protected:
  static EffectManager& Effects() { return *EffectManager::Instance(); }

  // The effect instances under the root, in the order they joined it.
  static std::vector<SceneObject*> Instances() {
    std::vector<SceneObject*> out;
    if (SceneObject* root = Effects().Root()) {
      for (const auto& child : root->Children()) out.push_back(child.get());
    }
    return out;
  }

  static bool Emitting(const SceneObject& object) {
    const auto* emitter = object.GetComponent<engine::ParticleEmitter>();
    return emitter != nullptr && emitter->IsEmitting();
  }
};

TEST_F(EffectManagerTest, LoadsOnFirstUseThenReusesRecoveredInstancesOldestFirst) {
  // Two plays before anything came back: each starts a load of its own and shows nothing yet.
  // Their recovery time is long enough that both are still playing once the second load is in,
  // however slowly the loader's thread gets to it.
  EXPECT_EQ(Effects().Play(Vec3{1, 0, 0}, Spark, 3.0f), nullptr);
  EXPECT_EQ(Effects().Play(Vec3{2, 0, 0}, Spark, 3.0f), nullptr);
  ASSERT_TRUE(PumpUntil([] { return Instances().size() == 2; })) << "the loads never completed";

  const std::vector<SceneObject*> made = Instances();
  SceneObject* first = made[0]->GetTransform().Position() == Vec3{1, 0, 0} ? made[0] : made[1];
  SceneObject* second = first == made[0] ? made[1] : made[0];
  for (SceneObject* efx : made) {
    EXPECT_EQ(efx->Name(), Spark);
    EXPECT_TRUE(efx->ActiveSelf());
    EXPECT_TRUE(Emitting(*efx));
    EXPECT_TRUE(Emitting(*efx->FindChild("Trail"))) << "the root's sub-emitter starts with it";
    EXPECT_FALSE(Emitting(*efx->FindChild("Dormant"))) << "an inactive descendant is not started";
  }
  EXPECT_EQ(second->GetTransform().Position(), (Vec3{2, 0, 0}));
  EXPECT_EQ(Effects().PooledCount(Spark), 0u);

  // Three seconds of game time later both are stopped, hidden and pooled under their name.
  ASSERT_TRUE(PumpUntil([] { return Effects().PooledCount(Spark) == 2; }));
  for (SceneObject* efx : made) {
    EXPECT_FALSE(efx->ActiveSelf());
    EXPECT_FALSE(efx->GetComponent<engine::ParticleEmitter>()->IsEmitting());
    EXPECT_EQ(efx->Parent(), Effects().Root()) << "pooled instances stay under the root";
  }

  // Reuse is first in, first out, moves the instance and restarts its emitters; no load.
  EXPECT_EQ(Effects().Play(Vec3{0, 0, 9}, Spark, 0.5f), first);
  EXPECT_EQ(first->GetTransform().Position(), (Vec3{0, 0, 9}));
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_TRUE(Emitting(*first));
  EXPECT_EQ(Effects().Play(Vec3{0, 0, 8}, Spark, 0.5f), second);
  EXPECT_EQ(Effects().PooledCount(Spark), 0u);
  EXPECT_EQ(Effects().Play(Vec3{0, 0, 7}, Spark, 0.5f), nullptr) << "an empty pool loads again";
  ASSERT_TRUE(PumpUntil([] { return Instances().size() == 3; }));
}

TEST_F(EffectManagerTest, RecoveryTimeOfZeroOrLessPoolsTheInstanceWithinThePlay) {
  for (const float recoverTime : {0.0f, -1.0f}) {
    SCOPED_TRACE(recoverTime);
    const std::size_t before = Instances().size();
    Effects().Play(Vec3{}, Spark, recoverTime);
    ASSERT_TRUE(PumpUntil([&] { return Instances().size() == before + 1; }));
    SceneObject* efx = Instances().back();
    EXPECT_FALSE(efx->ActiveSelf()) << "recovered as soon as the load's start step ran";
    ASSERT_EQ(Effects().PooledCount(Spark), 1u);

    // Reused: activated and started, then at once stopped, hidden and pooled again.
    EXPECT_EQ(Effects().Play(Vec3{0, 3, 0}, Spark, recoverTime), efx);
    EXPECT_FALSE(efx->ActiveSelf());
    EXPECT_EQ(efx->GetTransform().Position(), (Vec3{0, 3, 0}));
    EXPECT_FALSE(efx->GetComponent<engine::ParticleEmitter>()->IsEmitting());
    EXPECT_EQ(Effects().PooledCount(Spark), 1u);
    EXPECT_EQ(Effects().GetEffet(Spark), efx);  // empties the pool for the next case
  }
}

TEST_F(EffectManagerTest, FailedLoadLogsTheAssetNameAndEveryLaterPlayTriesAgain) {
  engine::LogCapture log;
  const std::string expected =
      "levelScene is load fail name :Assets/Project/Prefabs/Effect/Efx_Missing.prefab";
  const auto failures = [&] {
    std::size_t n = 0;
    for (const engine::LogEntry& e : log.Entries())
      n += e.level == engine::LogLevel::Error && e.text == expected;
    return n;
  };
  EXPECT_EQ(Effects().Play(Vec3{}, "Efx_Missing", 1.0f), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return failures() == 1; })) << "no failure line";
  EXPECT_EQ(Effects().Play(Vec3{}, "Efx_Missing", 1.0f), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return failures() == 2; })) << "the second play did not load again";
  EXPECT_TRUE(Instances().empty());
}

TEST_F(EffectManagerTest, ActiveObjectNamedEffectRootIsTheParentAnInactiveOneIsNot) {
  SceneObject& hidden = m_battle->CreateObject("EffectRoot");
  hidden.SetActive(false);
  SceneObject& shown = m_battle->CreateObject("EffectRoot");
  // A root placed away from the origin and turned: the effects still play where they are asked to.
  shown.GetTransform().SetPosition(Vec3{5, 1, -3});
  shown.GetTransform().SetEulerAngles(Vec3{0, 90, 0});
  const auto expectAt = [](const SceneObject& efx, const Vec3& at) {
    const Vec3 p = efx.GetTransform().Position();
    EXPECT_NEAR(p.x, at.x, 1e-4f);
    EXPECT_NEAR(p.y, at.y, 1e-4f);
    EXPECT_NEAR(p.z, at.z, 1e-4f);
  };
  Effects().Play(Vec3{1, 2, 3}, Spark, 0.2f);
  EXPECT_EQ(Effects().Root(), &shown);
  ASSERT_TRUE(PumpUntil([] { return !Instances().empty(); }));
  SceneObject& efx = *Instances().front();
  EXPECT_EQ(efx.Parent(), &shown);
  expectAt(efx, Vec3{1, 2, 3});
  EXPECT_TRUE(hidden.Children().empty());
  ASSERT_TRUE(PumpUntil([] { return Effects().PooledCount(Spark) == 1; }));
  EXPECT_EQ(Effects().Play(Vec3{-2, 0, 7}, Spark, 1.0f), &efx);
  expectAt(efx, Vec3{-2, 0, 7});

  // Once that root is gone, the next play makes a new one.
  m_world->Destroy(shown);
  Frame();
  Effects().Play(Vec3{}, Spark, 1.0f);
  ASSERT_NE(Effects().Root(), nullptr);
  EXPECT_NE(Effects().Root(), &hidden);
  EXPECT_EQ(Effects().Root()->Name(), "EffectRoot");
  EXPECT_TRUE(Effects().Root()->ActiveInHierarchy());
}

TEST_F(EffectManagerTest, InstancesArePooledUnderTheirCurrentName) {
  // A template whose root has another name is named after the effect when it plays.
  Effects().Play(Vec3{}, "Efx_TestPlainName", 0.0f);
  ASSERT_TRUE(PumpUntil([] { return Effects().PooledCount("Efx_TestPlainName") == 1; }));
  EXPECT_EQ(Instances().front()->Name(), "Efx_TestPlainName");
  m_world->Destroy(*Instances().front());
  Frame();

  // An instance renamed while it plays comes back under its new name.
  Effects().Play(Vec3{}, Spark, 0.2f);
  ASSERT_TRUE(PumpUntil([] { return !Instances().empty(); }));
  SceneObject& efx = *Instances().front();
  efx.SetName("Efx_Renamed");
  ASSERT_TRUE(PumpUntil([] { return Effects().PooledCount("Efx_Renamed") == 1; }));
  EXPECT_EQ(Effects().PooledCount(Spark), 0u);
  EXPECT_EQ(Effects().Play(Vec3{}, Spark, 1.0f), nullptr) << "nothing pooled under the effect's own name";
  EXPECT_EQ(Effects().Play(Vec3{}, "Efx_Renamed", 1.0f), &efx);
}

TEST_F(EffectManagerTest, DisposeDestroysThePoolAndLaterRecoveryTimersDoNothing) {
  const auto other = [](std::initializer_list<const SceneObject*> known) -> SceneObject* {
    for (SceneObject* efx : Instances()) {
      if (std::find(known.begin(), known.end(), efx) == known.end()) return efx;
    }
    return nullptr;
  };
  // Two instances in flight with their recovery timers running, one pooled.
  Effects().Play(Vec3{}, Spark, 0.0f);
  ASSERT_TRUE(PumpUntil([] { return Effects().PooledCount(Spark) == 1; }));
  SceneObject* a = Instances().front();
  EXPECT_EQ(Effects().Play(Vec3{}, Spark, 3.0f), a);
  Effects().Play(Vec3{}, Spark, 3.0f);
  ASSERT_TRUE(PumpUntil([] { return Instances().size() == 2; }));
  SceneObject* b = other({a});
  Effects().Play(Vec3{}, Spark, 0.0f);
  ASSERT_TRUE(PumpUntil([] { return Instances().size() == 3 && Effects().PooledCount(Spark) == 1; }));
  const engine::Handle<SceneObject> pooled(other({a, b}));
  const engine::Handle<SceneObject> kept(a);
  const engine::Handle<SceneObject> doomed(b);
  ASSERT_TRUE(kept->ActiveSelf());
  ASSERT_TRUE(doomed->ActiveSelf());

  EffectManager* effects = EffectManager::Instance();
  effects->Dispose();
  EXPECT_EQ(EffectManager::Instance(), nullptr);
  m_world->Destroy(*doomed);
  Frame();
  EXPECT_FALSE(pooled) << "pooled instances are destroyed";
  EXPECT_FALSE(doomed);

  // The timers fire on: the playing instance is left as it is, the destroyed one is not touched.
  Frame(200);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->ActiveSelf());
  EXPECT_EQ(effects->PooledCount(Spark), 0u);
}

// Preloading fills the pool with parked instances, counting the ones already made, so the plays
// that follow reuse them without a load; a smaller count later asks for nothing more.
TEST_F(EffectManagerTest, PreloadParksInstancesThatLaterPlaysReuse) {
  EXPECT_EQ(Effects().Play(Vec3{1, 0, 0}, Spark, 3.0f), nullptr);
  Effects().Preload(Spark, 3);
  ASSERT_TRUE(PumpUntil([] { return Instances().size() == 3; })) << "the loads never completed";
  EXPECT_EQ(Effects().PooledCount(Spark), 2u) << "the played one is not pooled until it is recovered";
  for (SceneObject* efx : Instances()) {
    EXPECT_EQ(efx->Name(), Spark);
    if (efx->GetTransform().Position() == Vec3{1, 0, 0}) continue;
    EXPECT_FALSE(efx->ActiveSelf()) << "a preloaded instance is parked";
    EXPECT_FALSE(Emitting(*efx));
  }

  Effects().Preload(Spark, 2);
  Frame(5);
  EXPECT_EQ(Instances().size(), 3u);
  SceneObject* reused = Effects().Play(Vec3{0, 0, 4}, Spark, 0.5f);
  ASSERT_NE(reused, nullptr) << "a preloaded instance plays at once";
  EXPECT_TRUE(reused->ActiveSelf());
  EXPECT_TRUE(Emitting(*reused));
  EXPECT_EQ(Effects().PooledCount(Spark), 1u);
}

}  // namespace
