#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/platform/Paths.h"
#include "framework/GameSettings.h"
#include "framework/GlobalSettings.h"
#include "tests/framework/SettingsFixture.h"

namespace TovikFrameWork {
namespace {

class GameSettingsTest : public SettingsFixture {};

TEST_F(GameSettingsTest, MissingKeysGiveTheMissingValueOfTheirType) {
  EXPECT_FALSE(Game().GetBool("FirstEnterMenu"));
  EXPECT_EQ(Game().GetInt("GoldNum"), -1);
  EXPECT_EQ(Game().GetString("Name"), "");
  EXPECT_FALSE(std::filesystem::exists(GlobalSettings::FilePath()));
}

TEST_F(GameSettingsTest, StoringOverwritesTheFirstEntryOfThatNameAndRewritesTheFile) {
  Game().LocalIntList = {{"GoldNum", 1}, {"GoldNum", 2}};
  Game().SetInt("GoldNum", 10);
  EXPECT_EQ(Game().GetInt("GoldNum"), 10);
  ASSERT_EQ(Game().LocalIntList.size(), 2u);
  EXPECT_EQ(Game().LocalIntList[1].value, 2);
  EXPECT_TRUE(std::filesystem::exists(GlobalSettings::FilePath()));

  Game().SetBool("unable_vibrate", true);
  Game().SetBool("unable_vibrate", false);
  Game().SetString("Name", "sausage");
  EXPECT_EQ(Game().LocalBoolList.size(), 1u);
  EXPECT_FALSE(Game().GetBool("unable_vibrate"));
  EXPECT_EQ(Game().GetString("Name"), "sausage");
}

TEST_F(GameSettingsTest, KeysDifferingInLetterCaseAreSeparateEntries) {
  Game().SetInt("GoldNum", 5);
  Game().SetInt("goldnum", 6);
  EXPECT_EQ(Game().GetInt("GoldNum"), 5);
  EXPECT_EQ(Game().GetInt("goldnum"), 6);
  EXPECT_EQ(Game().GetInt("GOLDNUM"), -1);
  EXPECT_EQ(Game().LocalIntList.size(), 2u);
}

TEST_F(GameSettingsTest, KillScoreOfTheFirstMatchingEntryElseZero) {
  Game().KillScore = {{1001, 20}, {1, 30}, {1001, 99}};
  EXPECT_EQ(Game().GetSorce(1001), 20);
  EXPECT_EQ(Game().GetSorce(1), 30);
  EXPECT_EQ(Game().GetSorce(2), 0);
}

}  // namespace
}  // namespace TovikFrameWork
