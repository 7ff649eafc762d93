#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "framework/ClassExpandTools.h"

namespace TovikFrameWork {
namespace {

TEST(ClassExpandTools, IsNullOrEmpty) {
  EXPECT_TRUE(ClassExpandTools::IsNullOrEmpty(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(ClassExpandTools::IsNullOrEmpty(""));
  EXPECT_TRUE(ClassExpandTools::IsNullOrEmpty(std::string()));
  EXPECT_FALSE(ClassExpandTools::IsNullOrEmpty(" "));
  EXPECT_FALSE(ClassExpandTools::IsNullOrEmpty(std::string("a")));
}

TEST(ClassExpandTools, ToFormatReplacesPositionalPlaceholders) {
  EXPECT_EQ(ClassExpandTools::ToFormat("第{0}关", 3), "第3关");
  EXPECT_EQ(ClassExpandTools::ToFormat("{1}/{0}/{1}", "a", std::string("b")), "b/a/b");
  EXPECT_EQ(ClassExpandTools::ToFormat("{0} {1} {2} {3}", 1.5f, 0.1, true, -7L), "1.5 0.1 True -7");
  EXPECT_EQ(ClassExpandTools::ToFormat("{{0}} {0}", 9), "{0} 9");
  EXPECT_EQ(ClassExpandTools::ToFormat("{x} {} {0", 1), "{x} {} {0");
}

TEST(ClassExpandTools, ToFormatKeepsAPlaceholderWithoutArgumentAndLogsIt) {
  engine::LogCapture log;
  EXPECT_EQ(ClassExpandTools::ToFormat("{0} and {1}", "one"), "one and {1}");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "argument 1"));
}

class Marker : public engine::Component {};

TEST(ClassExpandTools, AddMissComponentAddsOnlyWhenMissing) {
  engine::SceneObject go("Holder");
  Marker& added = ClassExpandTools::AddMissComponent<Marker>(go);
  Marker& found = ClassExpandTools::AddMissComponent<Marker>(go);
  EXPECT_EQ(&added, &found);
  EXPECT_EQ(go.Components().size(), 1u);
}

TEST(ClassExpandTools, TrySetActiveSetsTheOwnFlag) {
  engine::SceneObject parent("Parent");
  engine::SceneObject& child = parent.CreateChild("Child");
  parent.SetActive(false);
  ClassExpandTools::TrySetActive(child, false);
  EXPECT_FALSE(child.ActiveSelf());
  ClassExpandTools::TrySetActive(child, true);
  EXPECT_TRUE(child.ActiveSelf());  // its own flag, whatever its parent's
}

}  // namespace
}  // namespace TovikFrameWork
