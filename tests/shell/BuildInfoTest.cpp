/*
 * Pins down how the build and version documents are read from JSON and how the version check
 * address is formed. Text passes through appfw::Json to the installed helper, which gives back a
 * filled object or nothing plus an error text. Absent keys keep their defaults and unknown keys
 * are skipped, but a known key with a value of the wrong type rejects the whole document.
 * PlatformPath then puts a platform name into the address template, or gives no result when the
 * template is malformed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "appfw/base/Json.h"
#include "shell/BuildInfo.h"
#include "shell/JsonSettingHelper.h"
#include "shell/PlatformPath.h"
#include "shell/VersionInfo.h"

namespace {

using Brindle::BuildInfo;
using Brindle::PlatformPath;
using Brindle::VersionInfo;

// Every conversion goes through the game's helper, as in the running game.
class JsonDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helper is a process-wide pointer, so the earlier one is kept and put back. TearDown has
    // to do this before the fixture dies, because the installed helper is one of its members.
    m_previous = appfw::Json::Helper();
    appfw::Json::SetJsonHelper(&m_helper);
  }
  void TearDown() override { appfw::Json::SetJsonHelper(m_previous); }

  Brindle::JsonSettingHelper m_helper;
  appfw::IJsonHelper* m_previous = nullptr;
};

TEST_F(JsonDocumentTest, BuildInfoWithOnlyTheCheckUrlLeavesTheRestEmpty) {
  const auto info = appfw::Json::ToObject<BuildInfo>(R"({"CheckVersionUrl": "http://h/{0}/v.json"})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->CheckVersionUrl, "http://h/{0}/v.json");
  // Absent keys are not an error: text stays empty and numbers stay 0.
  EXPECT_EQ(info->GameVersion, "");
  EXPECT_EQ(info->InternalGameVersion, 0);
  EXPECT_EQ(info->WindowsAppUrl, "");
  EXPECT_EQ(info->MacOSAppUrl, "");
  EXPECT_EQ(info->IOSAppUrl, "");
  EXPECT_EQ(info->AndroidAppUrl, "");
}

TEST_F(JsonDocumentTest, BuildInfoReadsEveryKeyAndIgnoresUnknownOnes) {
  // The lower-case "gameversion" holds a number, which would be rejected for a text member. The
  // document still reads, so keys are matched with their exact case.
  const auto info = appfw::Json::ToObject<BuildInfo>(R"({
    "GameVersion": "1.2.3", "InternalGameVersion": 42, "CheckVersionUrl": "c",
    "WindowsAppUrl": "w", "MacOSAppUrl": "m", "IOSAppUrl": "i", "AndroidAppUrl": "a",
    "Channel": {"name": "beta"}, "gameversion": 7 })");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GameVersion, "1.2.3");
  EXPECT_EQ(info->InternalGameVersion, 42);
  EXPECT_EQ(info->CheckVersionUrl, "c");
  EXPECT_EQ(info->WindowsAppUrl, "w");
  EXPECT_EQ(info->MacOSAppUrl, "m");
  EXPECT_EQ(info->IOSAppUrl, "i");
  EXPECT_EQ(info->AndroidAppUrl, "a");

  // Integral numbers written with a fraction part still read; null text reads as empty.
  const auto loose = appfw::Json::ToObject<BuildInfo>(R"({"InternalGameVersion": 3.0, "GameVersion": null})");
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->InternalGameVersion, 3);
  EXPECT_EQ(loose->GameVersion, "");
}

TEST_F(JsonDocumentTest, DocumentsOfTheWrongShapeParseToNothing) {
  // Each text fails for its own reason: wrong value types, a fraction, numbers outside 32 bits
  // (3000000000 is above 2147483647, and -2147483649 is one below the minimum), a root that is not
  // an object, and text that is not complete JSON.
  const char* const cases[] = {
      R"({"InternalGameVersion": "x"})",
      R"({"InternalGameVersion": 1.5})",
      R"({"InternalGameVersion": 3000000000})",
      R"({"InternalGameVersion": -2147483649})",
      R"({"InternalGameVersion": true})",
      R"({"GameVersion": 5})",
      R"({"AndroidAppUrl": ["a"]})",
      R"([{"GameVersion": "1.0"}])",
      "42",
      "null",
      R"("text")",
      R"({"GameVersion": "1.0")",
      "   ",
      "not json",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(appfw::Json::ToObject<BuildInfo>(text, &error)) << text;
    // Callers can count on a reason whenever the result is empty.
    EXPECT_FALSE(error.empty()) << text;
  }
  // The limits of a 32-bit integer themselves are fine.
  const auto edge = appfw::Json::ToObject<BuildInfo>(R"({"InternalGameVersion": -2147483648})");
  ASSERT_TRUE(edge);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not give an int constant.
  EXPECT_EQ(edge->InternalGameVersion, -2147483647 - 1);
}

TEST_F(JsonDocumentTest, VersionInfoReadsEveryMemberIncludingTheForcedUpdate) {
  // Inside the raw string the backslashes belong to JSON, where each pair stands for one. The
  // address therefore arrives with two backslashes after "http:" and one before "brindle".
  const auto info = appfw::Json::ToObject<VersionInfo>(R"({
    "ForceUpdateGame": true, "LatestGameVersion": "0.2.0", "InternalGameVersion": 2,
    "InternalResourceVersion": 17, "UpdatePrefixUri": "http:\\\\cdn\\brindle",
    "VersionListLength": 1024, "VersionListHashCode": -5, "VersionListZipLength": 512,
    "VersionListZipHashCode": 99, "Notes": "ignored" })");
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->ForceUpdateGame);
  EXPECT_EQ(info->LatestGameVersion, "0.2.0");
  EXPECT_EQ(info->InternalGameVersion, 2);
  EXPECT_EQ(info->InternalResourceVersion, 17);
  EXPECT_EQ(info->UpdatePrefixUri, "http:\\\\cdn\\brindle");  // kept as sent; the user turns the slashes
  EXPECT_EQ(info->VersionListLength, 1024);
  EXPECT_EQ(info->VersionListHashCode, -5);
  EXPECT_EQ(info->VersionListZipLength, 512);
  EXPECT_EQ(info->VersionListZipHashCode, 99);

  const auto empty = appfw::Json::ToObject<VersionInfo>("{}");
  ASSERT_TRUE(empty);
  // An empty object is a valid document, so a missing flag means no forced update.
  EXPECT_FALSE(empty->ForceUpdateGame);
  EXPECT_EQ(empty->VersionListZipHashCode, 0);

  // A flag must be a flag.
  EXPECT_FALSE(appfw::Json::ToObject<VersionInfo>(R"({"ForceUpdateGame": "true"})"));
  EXPECT_FALSE(appfw::Json::ToObject<VersionInfo>(R"({"ForceUpdateGame": 1})"));
}

TEST_F(JsonDocumentTest, DocumentsRoundTripThroughTheHelper) {
  VersionInfo info;
  info.ForceUpdateGame = true;
  info.UpdatePrefixUri = "http://cdn/brindle";
  info.VersionListHashCode = -123;
  const std::string text = appfw::Json::ToJson(info);
  // A settings value has to stay on one line.
  EXPECT_EQ(text.find('\n'), std::string::npos) << "compact text";
  const auto back = appfw::Json::ToObject<VersionInfo>(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->ForceUpdateGame);
  EXPECT_EQ(back->UpdatePrefixUri, "http://cdn/brindle");
  EXPECT_EQ(back->VersionListHashCode, -123);

  BuildInfo build;
  build.AndroidAppUrl = "https://store.example.com/a";
  build.InternalGameVersion = 9;
  const auto again = appfw::Json::ToObject<BuildInfo>(appfw::Json::ToJson(build));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->AndroidAppUrl, build.AndroidAppUrl);
  EXPECT_EQ(again->InternalGameVersion, 9);
}

TEST(PlatformPath, DesktopLinuxAsksForItsOwnDirectory) {
  // The expected name holds for a Linux desktop build, so this test is tied to the platform it
  // runs on.
  EXPECT_EQ(PlatformPath::Current(), "Linux");
}

TEST(PlatformPath, FormatsTheCheckUrl) {
  struct Case {
    const char* format{};
    std::optional<std::string> expected;
  };
  // The templates follow the usual format rules. Doubled braces stand for literal ones, so {{0}}
  // gives {0} and the platform is not inserted. An index other than 0 or an unpaired brace gives
  // nullopt, which differs from the valid empty result of an empty template.
  const Case cases[] = {
      {"http://127.0.0.1:8808/brindle/{0}/version.json",
       std::string("http://127.0.0.1:8808/brindle/IOS/version.json")},
      // Without {0} the address is the same on every platform.
      {"http://h/version.json", std::string("http://h/version.json")},
      {"{0}/{0}", std::string("IOS/IOS")},
      {"http://h/{{0}}", std::string("http://h/{0}")},
      {"", std::string("")},
      {"http://h/{1}", std::nullopt},
      {"http://h/{0", std::nullopt},
      {"http://h/}", std::nullopt},
      {"http://h/{", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlatformPath::Format(c.format, "IOS"), c.expected) << c.format;
  for (const char* platform : {"Windows", "MacOS", "IOS", "Android"}) {
    EXPECT_EQ(PlatformPath::Format("http://h/version.json", platform), "http://h/version.json");
  }
}

}  // namespace
