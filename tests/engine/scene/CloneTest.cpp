/*
 * Checks that copying an object tree gives an independent tree whose internal references point at
 * the copied objects, while references leaving the tree keep their targets. The fixture builds one
 * source tree; the tests clone it whole, clone a part of it, add a component the registry does not
 * know, and place copies in a live scene. Placement is checked through flags on the link
 * components that tell whether references were already set at creation.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestKinds.h"

namespace {

using testkinds::TestFields;
using testkinds::TestLink;

class Clone : public testing::Test {
 protected:
  void SetUp() override {
    testkinds::RegisterTestKinds();
    // A level-like tree: a controller on the root pointing at its entities, an entity pointing
    // at a sibling and at an object outside the tree.
    auto& controller = level.AddComponent<TestLink>();
    wall = &level.CreateChild("Wall");
    wall->SetLayer(4);
    wall->GetTransform().SetLocalPosition({1, 2, 3});
    wall->GetTransform().SetLocalEulerAngles({0, 45, 0});
    wall->GetTransform().SetLocalScale({2, 1, 1});
    fields = &wall->AddComponent<TestFields>();
    fields->label = "wall";
    fields->curve = engine::Curve::Constant(3);
    fields->list.resize(2);
    fields->list[1].big = 11;
    fields->SetEnabled(false);
    engine::SceneObject& coin = level.CreateChild("Coin");
    coin.SetActive(false);
    auto& coinLink = coin.AddComponent<TestLink>();
    coinLink.target = wall;
    coinLink.fields = fields;
    coinLink.targets = {&outside, &coin, &level};
    // The controller was added before its targets existed, so its links can only be set here.
    controller.target = &coin;
    controller.fields = fields;
  }

  // Declared before level and so destroyed after it, as the coin in that tree links to this
  // object.
  engine::SceneObject outside{"Outside"};
  engine::SceneObject level{"Level"};
  // Borrowed from level: set by SetUp and valid as long as that tree stands.
  engine::SceneObject* wall = nullptr;
  TestFields* fields = nullptr;
};

TEST_F(Clone, CopiesTheTreeAndRemapsReferencesInsideIt) {
  const auto copy = engine::CloneTree(level);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Level");
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->GetScene(), nullptr);
  ASSERT_EQ(copy->Children().size(), 2u);

  engine::SceneObject* copyWall = copy->FindChild("Wall");
  engine::SceneObject* copyCoin = copy->FindChild("Coin");
  ASSERT_NE(copyWall, nullptr);
  ASSERT_NE(copyCoin, nullptr);
  EXPECT_NE(copyWall, wall);
  EXPECT_EQ(copyWall->Layer(), 4);
  EXPECT_EQ(copyWall->GetTransform().LocalPosition(), (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(copyWall->GetTransform().LocalRotation(), wall->GetTransform().LocalRotation());
  EXPECT_EQ(copyWall->GetTransform().LocalScale(), (engine::Vec3{2, 1, 1}));
  EXPECT_FALSE(copyCoin->ActiveSelf());

  const auto* copyFields = copyWall->GetComponent<TestFields>();
  ASSERT_NE(copyFields, nullptr);
  EXPECT_EQ(copyFields->KindName(), "TestFields");
  EXPECT_FALSE(copyFields->Enabled());
  EXPECT_EQ(copyFields->label, "wall");
  EXPECT_EQ(fields->label, "wall");  // the source keeps its values
  EXPECT_FLOAT_EQ(copyFields->curve.Evaluate(0.5f), 3.0f);
  ASSERT_EQ(copyFields->list.size(), 2u);
  EXPECT_EQ(copyFields->list[1].big, 11);

  const auto* controller = copy->GetComponent<TestLink>();
  // Each link must name the counterpart in the copy; a plain field copy would still point into
  // level.
  EXPECT_EQ(controller->target.Get(), copyCoin);
  EXPECT_EQ(controller->fields.Get(), copyFields);
  const auto* coinLink = copyCoin->GetComponent<TestLink>();
  EXPECT_EQ(coinLink->target.Get(), copyWall);
  ASSERT_EQ(coinLink->targets.size(), 3u);
  EXPECT_EQ(coinLink->targets[0].Get(), &outside);  // outside the tree: kept
  EXPECT_EQ(coinLink->targets[1].Get(), copyCoin);
  EXPECT_EQ(coinLink->targets[2].Get(), copy.get());

  // Cloning a subtree: references to the rest of the source tree now point outside and stay.
  const auto coinOnly = engine::CloneTree(*level.FindChild("Coin"));
  const auto* lonely = coinOnly->GetComponent<TestLink>();
  // The wall was remapped in the full copy, but here it lies beyond the cloned root, so the link
  // still names the original.
  EXPECT_EQ(lonely->target.Get(), wall);
  EXPECT_EQ(lonely->targets[1].Get(), coinOnly.get());
  EXPECT_EQ(lonely->targets[2].Get(), &level);
}

TEST_F(Clone, LeavesOutUnregisteredComponentsAndSaysSo) {
  wall->AddComponent<testkinds::TestUnregistered>();
  engine::LogCapture log;
  // Mutes the output only: the capture still receives the error, which the checks below rely on.
  // The setting is global, so it is switched back right after the clone.
  engine::Log::SetPrinting(false);
  const auto copy = engine::CloneTree(level);
  engine::Log::SetPrinting(true);
  const engine::SceneObject* copyWall = copy->FindChild("Wall");
  // The wall had two components; just the registered one is copied, and the clone as a whole still
  // succeeds.
  EXPECT_EQ(copyWall->Components().size(), 1u);
  EXPECT_NE(copyWall->GetComponent<TestFields>(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "testkinds::TestUnregistered"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Level/Wall'"));
}

TEST_F(Clone, InstantiatedCopyStartsItsLifecycleWithReferencesSet) {
  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
  engine::SceneObject& battleRoot = scene.CreateObject("BattleRoot");
  // SetUp leaves the coin inactive; it is switched on here so that its copy enters the scene
  // active.
  level.FindChild("Coin")->SetActive(true);

  engine::SceneObject& placed = engine::Instantiate(level, battleRoot);
  EXPECT_EQ(placed.Parent(), &battleRoot);
  EXPECT_EQ(placed.GetScene(), &scene);
  auto* controller = placed.GetComponent<TestLink>();
  EXPECT_EQ(controller->target.Get(), placed.FindChild("Coin"));
  EXPECT_TRUE(controller->sawTargetAtCreation);
  EXPECT_TRUE(controller->sawFieldsAtCreation);
  const engine::SceneObject* coin = placed.FindChild("Coin");
  ASSERT_NE(coin, nullptr);
  const auto* coinLink = coin->GetComponent<TestLink>();
  ASSERT_NE(coinLink, nullptr);
  EXPECT_TRUE(coinLink->sawTargetAtCreation);

  // Without a parent the copy becomes the last root of the scene, and its world position equals
  // the local 1, 2, 3 copied from the wall.
  engine::SceneObject& root = engine::Instantiate(*level.FindChild("Wall"), scene);
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(scene.Roots().back().get(), &root);
  EXPECT_EQ(root.GetTransform().Position(), (engine::Vec3{1, 2, 3}));
}

}  // namespace
