/*
 * Checks that SettingComponent keeps typed values in memory, stores them as JSON in Settings.json
 * and copes with a file it cannot read or write. The fixture points the persistent data folder at
 * a temporary one, so each test starts without a file. Many tests write through one store and read
 * through a second, or place a prepared file before Load. An unreadable file is moved to
 * Settings.json.bad where possible, and a failed save must leave the earlier file as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "appfw/setting/SettingComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using appfw::SettingComponent;

// Binary mode keeps the bytes as they are, so results can be compared exactly. A file that cannot
// be opened gives an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the whole text is in the file
  // when the function returns. Earlier content is replaced.
  std::ofstream(file, std::ios::binary) << text;
}

class SettingComponentTest : public ::testing::Test {
 protected:
  // Both settings are global to the process, so TearDown has to put them back or they would leak
  // into later tests. m_data outlives TearDown, which means the folder is still there when the
  // path is reset.
  void SetUp() override {
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Log::SetPrinting(false);
  }
  void TearDown() override {
    engine::Log::SetPrinting(true);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  fs::path File() const { return m_data.Path() / "Settings.json"; }

  testsupport::TempDir m_data;
};

TEST_F(SettingComponentTest, ValuesKeepTheirTypeThroughTheFile) {
  SettingComponent store;
  // There is no file yet, and that counts as a successful load of nothing.
  ASSERT_TRUE(store.Load());
  store.SetBool("Setting.MusicMuted", true);
  store.SetInt("Setting.QualityLevel", 5);
  store.SetFloat("Setting.MusicVolume", 0.3f);
  // A whole number is the risky case: written as 1 instead of 1.0, it would come back as an
  // integer.
  store.SetFloat("Whole", 1.0f);
  store.SetString("Name", "第1关");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(SettingComponent::FilePath(), File().string());

  // In the file: a bool stays a bool, an int an integer, a float a number with a fraction.
  const nlohmann::json file = nlohmann::json::parse(ReadText(File()));
  EXPECT_TRUE(file["Setting.MusicMuted"].is_boolean());
  EXPECT_TRUE(file["Setting.QualityLevel"].is_number_integer());
  EXPECT_TRUE(file["Setting.MusicVolume"].is_number_float());
  EXPECT_TRUE(file["Whole"].is_number_float());
  // Widened to double, 0.3f is 0.30000001192092896. The file must hold the short form, which still
  // reads back as exactly the same float.
  EXPECT_EQ(file["Setting.MusicVolume"].dump(), "0.3");

  SettingComponent reloaded;
  ASSERT_TRUE(reloaded.Load());
  EXPECT_EQ(reloaded.Count(), 5u);
  EXPECT_TRUE(reloaded.GetBool("Setting.MusicMuted"));
  EXPECT_EQ(reloaded.GetInt("Setting.QualityLevel"), 5);
  EXPECT_EQ(reloaded.GetFloat("Setting.MusicVolume"), 0.3f);
  EXPECT_EQ(reloaded.GetFloat("Whole"), 1.0f);
  EXPECT_EQ(reloaded.GetString("Name"), "第1关");
}

TEST_F(SettingComponentTest, GettersGiveTheFallbackForMissingKeysAndOtherTypes) {
  SettingComponent store;
  store.SetBool("flag", true);
  store.SetInt("count", 3);
  store.SetFloat("volume", 0.5f);
  store.SetString("text", "1");
  struct Case {
    const char* key;
    bool asBool;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Each getter is asked with a distinct fallback: -7, 9.5, true, "fb".
  const Case cases[] = {
      {"missing", true, -7, 9.5f, "fb"}, {"flag", true, -7, 9.5f, "fb"}, {"count", true, 3, 9.5f, "fb"},
      {"volume", true, -7, 0.5f, "fb"},  {"text", true, -7, 9.5f, "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetBool(c.key, true), c.asBool) << c.key;
    EXPECT_EQ(store.GetInt(c.key, -7), c.asInt) << c.key;
    EXPECT_EQ(store.GetFloat(c.key, 9.5f), c.asFloat) << c.key;
    EXPECT_EQ(store.GetString(c.key, "fb"), c.asString) << c.key;
  }
  // Without a second argument the fallback is false.
  EXPECT_FALSE(store.GetBool("missing"));
  // A setter replaces a value of another type.
  store.SetString("count", "three");
  // The integer 3 is gone and not kept beside the string, so GetInt falls back to -1.
  EXPECT_EQ(store.GetInt("count", -1), -1);
  EXPECT_EQ(store.GetString("count"), "three");
  store.RemoveSetting("count");
  EXPECT_FALSE(store.HasSetting("count"));
  store.RemoveAllSettings();
  EXPECT_EQ(store.Count(), 0u);
}

TEST_F(SettingComponentTest, HandWrittenValuesOutsideTheirRangeGiveTheFallback) {
  // An int ends at 2147483647 and a float near 3.4e38. Plain narrowing would turn 5000000000 into
  // 705032704 and the largest 64-bit value into -1, so both must give the fallback instead. 3.0e38
  // still fits and is returned.
  WriteText(File(), R"({"big": 5000000000, "negative": -3, "huge": 18446744073709551615,
                         "vast": 1e300, "tiny": -1e300, "loud": 3.0e38})");
  SettingComponent store;
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.GetInt("big", 1), 1);
  EXPECT_EQ(store.GetInt("negative", 1), -3);
  EXPECT_EQ(store.GetInt("huge", 1), 1);
  EXPECT_EQ(store.GetFloat("vast", 0.3f), 0.3f);
  EXPECT_EQ(store.GetFloat("tiny", 0.3f), 0.3f);
  EXPECT_EQ(store.GetFloat("loud", 0.3f), 3.0e38f);
}

TEST_F(SettingComponentTest, NonFiniteFloatIsRefusedAndTheOldValueKept) {
  SettingComponent store;
  store.SetFloat("volume", 0.25f);
  engine::LogCapture log;
  // JSON has no notation for NaN or infinity, so such a value could not survive the file. Each
  // attempt logs one error and leaves 0.25 in place.
  store.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
  store.SetFloat("volume", std::numeric_limits<float>::infinity());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(store.GetFloat("volume"), 0.25f);
}

TEST_F(SettingComponentTest, DamagedFileIsSetAsideAndTheStoreStartsEmpty) {
  // Three kinds of damage: text that breaks off, valid JSON that is not an object, and an empty
  // file.
  for (const char* damaged : {"{\"a\": tru", "[1, 2]", ""}) {
    WriteText(File(), damaged);
    // Removes what the previous round set aside, so that the check below sees this round's text.
    // Removing a file that is not there is no error.
    fs::remove(m_data.Path() / "Settings.json.bad");
    engine::LogCapture log;
    SettingComponent store;
    EXPECT_FALSE(store.Load()) << damaged;
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, File().string())) << "the error names the file";
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(ReadText(m_data.Path() / "Settings.json.bad"), damaged) << "the damaged text is kept";
  }
}

TEST_F(SettingComponentTest, FailedSaveLeavesTheStoredFile) {
  SettingComponent store;
  store.SetInt("GoldNum", 1);
  ASSERT_TRUE(store.Save());
  const std::string stored = ReadText(File());

  store.SetInt("GoldNum", 2);
  {
    const testsupport::FileSizeLimit full(0);  // the disk is full
    engine::LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Settings.json"));
  }
  // The old text must survive byte for byte, so a save may not empty the file before the new
  // content is written.
  EXPECT_EQ(ReadText(File()), stored);
  EXPECT_EQ(store.GetInt("GoldNum"), 2) << "the value stays in memory for a later save";
}

TEST_F(SettingComponentTest, AFolderOrAPipeInTheFilesPlaceIsSetAsideLikeADamagedFile) {
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "named pipe" : "folder");
    // After the folder round this is a directory with content, which a plain remove would refuse
    // to delete.
    fs::remove_all(m_data.Path() / "Settings.json.bad");
    if (pipe) {
      ASSERT_EQ(mkfifo(File().c_str(), 0644), 0);  // opening it to read would wait for a writer
    } else {
      // Creates Settings.json itself as a folder with a subfolder in it, so the test can see that
      // the contents move along.
      fs::create_directories(File() / "kept");
    }
    SettingComponent store;
    engine::LogCapture log;
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, pipe ? "a named pipe" : "a folder"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "it is set aside as Settings.json.bad"));
    if (!pipe) {
      EXPECT_TRUE(fs::is_directory(m_data.Path() / "Settings.json.bad" / "kept"));
    }
    store.SetInt("GoldNum", 1);
    EXPECT_TRUE(store.Save()) << "the path is free for the file again";
    // The next round makes a pipe at this path, and mkfifo fails if anything is there.
    fs::remove(File());
  }
}

TEST_F(SettingComponentTest, WhatCannotBeSetAsideIsReportedAsSuchAndNotWrittenOver) {
  // A folder that holds something already sits at the place a damaged file is moved to.
  WriteText(File(), "{\"a\": tru");
  // A file cannot be renamed onto a directory, so moving the damaged file away must fail and it
  // stays in place.
  fs::create_directories(m_data.Path() / "Settings.json.bad" / "occupied");
  SettingComponent store;
  engine::LogCapture log;
  EXPECT_FALSE(store.Load());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "it cannot be set aside"));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "it is set aside")) << "only what happened is logged";
  // Gives the store an unsaved change. Without one, OnShutdown would write nothing anyway and the
  // last check would prove nothing.
  store.SetInt("GoldNum", 1);
  log.Clear();
  store.OnShutdown(appfw::ShutdownType::Quit);
  EXPECT_EQ(ReadText(File()), "{\"a\": tru") << "the shutdown does not overwrite what it could not read";
}

TEST_F(SettingComponentTest, ShutdownSavesOnlyChanges) {
  {
    SettingComponent store;
    store.Load();
    store.OnShutdown(appfw::ShutdownType::Quit);
    EXPECT_FALSE(fs::exists(File())) << "nothing changed, nothing written";
    // From here on there is a change to save, so the same shutdown call now writes the file.
    store.SetBool("Setting.SoundMuted", true);
    store.OnShutdown(appfw::ShutdownType::Quit);
  }
  SettingComponent reloaded;
  reloaded.Load();
  EXPECT_TRUE(reloaded.GetBool("Setting.SoundMuted"));
}

}  // namespace
