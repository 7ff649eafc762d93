/*
 * Checks that the version comes from the build unless a test overrides it, and that the platform
 * has a name.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/platform/AppInfo.h"

namespace engine {
namespace {

TEST(AppInfo, VersionIsTheBuiltOneUnlessOverridden) {
  const std::string built = AppInfo::Version();
  EXPECT_FALSE(built.empty());
  EXPECT_NE(built, "0.0.0");  // the build defines the real version
  AppInfo::SetVersionForTesting("1.0.2");
  EXPECT_EQ(AppInfo::Version(), "1.0.2");
  // Removes the override, which would otherwise stay for later tests.
  AppInfo::SetVersionForTesting(std::nullopt);
  EXPECT_EQ(AppInfo::Version(), built);
}

TEST(AppInfo, PlatformNameIsKnown) {
  EXPECT_NE(std::string_view(AppInfo::PlatformName()), "Unknown");
}

}  // namespace
}  // namespace engine
