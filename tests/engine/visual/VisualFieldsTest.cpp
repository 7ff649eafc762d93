// The renderer's lists of live visual components.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/visual/Animator.h"
#include "engine/visual/ParticleEmitter.h"
#include "engine/visual/TextLabel.h"

namespace {

template <class T>
class ActiveList : public testing::Test {
 protected:
  static bool Listed(const T& component) {
    const auto active = T::Active();
    return std::count(active.begin(), active.end(), &component) == 1;
  }
};

using VisualKinds = testing::Types<engine::Animator, engine::ParticleEmitter, engine::TextLabel>;
TYPED_TEST_SUITE(ActiveList, VisualKinds);

TYPED_TEST(ActiveList, FollowsEnableDeactivateAndDestroy) {
  const std::size_t before = TypeParam::Active().size();
  {
    // A detached tree is not in a live scene.
    engine::SceneObject detached("Prototype");
    auto& prototype = detached.AddComponent<TypeParam>();
    EXPECT_FALSE(this->Listed(prototype));
  }
  engine::World world;
  engine::Scene& scene = world.CreateScene("Test");
  engine::SceneObject& parent = scene.CreateObject("Parent");
  auto& a = parent.CreateChild("A").template AddComponent<TypeParam>();
  auto& b = scene.CreateObject("B").template AddComponent<TypeParam>();
  auto& c = scene.CreateObject("C").template AddComponent<TypeParam>();
  EXPECT_TRUE(this->Listed(a) && this->Listed(b) && this->Listed(c));
  EXPECT_EQ(TypeParam::Active().size(), before + 3);

  a.SetEnabled(false);
  EXPECT_FALSE(this->Listed(a));
  a.SetEnabled(true);
  parent.SetActive(false);  // an inactive ancestor takes it out too
  EXPECT_FALSE(this->Listed(a));
  parent.SetActive(true);
  EXPECT_TRUE(this->Listed(a));

  // Removing one from the middle keeps the others listed once each.
  world.Destroy(b);
  world.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(this->Listed(a) && this->Listed(c));
  EXPECT_EQ(TypeParam::Active().size(), before + 2);
  world.Destroy(parent);
  world.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(this->Listed(c));
  EXPECT_EQ(TypeParam::Active().size(), before + 1);
}

TYPED_TEST(ActiveList, EmptiesWhenTheWorldGoes) {
  const std::size_t before = TypeParam::Active().size();
  {
    engine::World world;
    world.CreateScene("Test").CreateObject("X").template AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::Active().size(), before + 1);
  }
  EXPECT_EQ(TypeParam::Active().size(), before);
}

}  // namespace
