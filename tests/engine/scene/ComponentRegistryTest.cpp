/*
 * Checks the registry that links kind names and component types in both directions: a name creates
 * a component, and a component added in code gives back its name.
 */
#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "tests/engine/scene/TestKinds.h"

namespace {

TEST(ComponentRegistry, CreatesRegisteredKindsByName) {
  testkinds::RegisterTestKinds();
  testkinds::RegisterTestKinds();  // registering again is harmless
  EXPECT_TRUE(engine::ComponentRegistry::IsRegistered("TestFields"));
  EXPECT_FALSE(engine::ComponentRegistry::IsRegistered("TestUnregistered"));

  const auto made = engine::ComponentRegistry::Create("TestFields");
  ASSERT_NE(made, nullptr);
  // Create hands back a general component pointer, so the cast is what proves the concrete type.
  EXPECT_NE(dynamic_cast<testkinds::TestFields*>(made.get()), nullptr);
  EXPECT_EQ(made->KindName(), "TestFields");
  EXPECT_EQ(engine::ComponentRegistry::Create("NoSuchKind"), nullptr);
}

TEST(ComponentRegistry, KnowsTheKindOfComponentsAddedInCode) {
  testkinds::RegisterTestKinds();
  engine::SceneObject object;
  auto& link = object.AddComponent<testkinds::TestLink>();
  auto& stray = object.AddComponent<testkinds::TestUnregistered>();
  EXPECT_EQ(engine::ComponentRegistry::KindOf(link), "TestLink");
  EXPECT_EQ(engine::ComponentRegistry::KindOf(stray), "");
  // The C++ type name is available without registration, so messages can still name such a
  // component.
  EXPECT_EQ(engine::TypeDisplayName(typeid(stray)), "testkinds::TestUnregistered");
}

}  // namespace
