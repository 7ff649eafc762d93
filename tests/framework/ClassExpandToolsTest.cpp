#include <gtest/gtest.h>

#include "engine/core/Log.h"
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

}  // namespace
}  // namespace TovikFrameWork
