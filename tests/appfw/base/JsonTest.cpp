/*
 * Covers the static `Json` front end, which passes conversions to an installed helper, and the
 * level filtering of `FrameworkLog`. Both keep process-wide state, so the tests put the helper
 * pointer, the debug switch and log printing back when they finish.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "appfw/base/FrameworkLog.h"
#include "appfw/base/Json.h"
#include "engine/core/Log.h"

namespace {

using appfw::Json;

class JsonTest : public ::testing::Test {
 protected:
  // `Json` is given a pointer to `m_helper`, a member of the fixture, so it must be taken out
  // before the fixture dies.
  void TearDown() override { Json::SetJsonHelper(nullptr); }
  appfw::DefaultJsonHelper m_helper;
};

TEST_F(JsonTest, ConversionsGoThroughTheInstalledHelper) {
  const std::map<std::string, int> value{{"GoldNum", 40}};
  std::string error;
  EXPECT_EQ(Json::ToJson(value), "") << "no helper, no text";
  EXPECT_FALSE(Json::ToObject<int>("1", &error).has_value());
  EXPECT_EQ(error, "no JSON helper is installed");

  Json::SetJsonHelper(&m_helper);
  EXPECT_EQ(Json::ToJson(value), R"({"GoldNum":40})");
  const auto back = Json::ToObject<std::map<std::string, int>>(R"({"GoldNum":40})");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, value);
}

TEST_F(JsonTest, BadTextOrShapeGivesNothingAndSaysWhy) {
  Json::SetJsonHelper(&m_helper);
  // The three texts fail differently: the first is cut off, while the other two are valid JSON, an
  // array of numbers and a string, that can't become a map.
  for (const char* text : {"{\"GoldNum\":", "[1,2]", "\"text\""}) {
    std::string error;
    EXPECT_FALSE((Json::ToObject<std::map<std::string, int>>(text, &error).has_value())) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Text that is not UTF-8 is written, not thrown.
  EXPECT_FALSE(Json::ToJson(std::string("\xff")).empty());
}

TEST(FrameworkLog, DebugLinesOnlyWhenEnabled) {
  engine::Log::SetPrinting(false);
  engine::LogCapture log;
  appfw::FrameworkLog::SetDebugEnabled(false);
  appfw::FrameworkLog::Debug("hidden");
  appfw::FrameworkLog::SetDebugEnabled(true);
  appfw::FrameworkLog::Debug("shown");
  appfw::FrameworkLog::Info("Init quality settings complete.");
  appfw::FrameworkLog::Warning("w");
  appfw::FrameworkLog::Error("e");
  appfw::FrameworkLog::SetDebugEnabled(false);
  // Debug lines are recorded at Info level, so the switch decides whether they appear at all.
  // Info, Warning and Error don't depend on it.
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "hidden"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "shown"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Init quality settings complete."));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  engine::Log::SetPrinting(true);
}

}  // namespace
