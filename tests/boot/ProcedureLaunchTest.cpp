/*
 * Checks what the first frame of a boot does with the stored preferences and settings. Each run
 * follows the same order: put JSON files into the data folder, build the run, play one frame, then
 * compare the live engine and sound state with the files on disk. Preferences and the quality
 * level are static engine state, so a test that depends on their starting value sets or discards
 * it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "appfw/setting/SettingComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "appfw/sound/SoundGroup.h"
#include "boot/ProcedureLaunch.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Quality.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "tests/support/BootRun.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BootRun;

// A mute flag and a volume for each of the three sound groups, which makes the six keys a first
// launch has to store.
const char* const SoundKeys[] = {"Setting.MusicMuted",  "Setting.MusicVolume",  "Setting.SoundMuted",
                                 "Setting.SoundVolume", "Setting.UISoundMuted", "Setting.UISoundVolume"};

// The parser throws on text that is not JSON, so a half-written store fails the test instead of
// reading as empty.
nlohmann::json ReadJson(const fs::path& file) {
  return nlohmann::json::parse(testsupport::ReadFile(file));
}

// The launch is the first frame's work; the game is stopped (and its stores saved) as a run ends.
class ProcedureLaunchTest : public ::testing::Test {
 protected:
  // Has to run before the BootRun that should find the file. The stream is a temporary, so the
  // file is complete when this returns.
  void WriteData(const char* name, const nlohmann::json& values) {
    std::ofstream(m_data.Path() / name) << values.dump();
  }
  testsupport::TempDir m_data;
};

// The stored 0 and 7 tell "key absent" apart from "value is zero": with nothing stored the launch
// writes 1, while 0 stays 0 and 7 stays 7.
TEST_F(ProcedureLaunchTest, TheFirstLaunchMarksFirstStartAndALaterOneLeavesItAsItIs) {
  struct Case {
    const char* name = "";
    std::optional<int> stored;
    int expected = 0;
  };
  const Case cases[] = {{"first launch", std::nullopt, 1}, {"second launch", 0, 0}, {"another value", 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one data folder, so the file saved by the case before has to go.
    fs::remove(m_data.Path() / "preferences.json");
    if (c.stored) WriteData("preferences.json", {{"first_start", *c.stored}});
    engine::Preferences::Discard();  // as a new process finds it
    BootRun boot(m_data.Path());
    ASSERT_TRUE(boot.Started());
    boot.Frame();
    // The fallback of -1 matches none of the expected values, so a missing key cannot pass for a
    // stored one.
    EXPECT_EQ(engine::Preferences::GetInt("first_start", -1), c.expected);
    // Ends the run so that the preferences are saved; the file is read only after that.
    boot.Finish();
    EXPECT_EQ(ReadJson(m_data.Path() / "preferences.json")["first_start"], c.expected);
  }
}

TEST_F(ProcedureLaunchTest, NothingStoredAppliesQualityFiveAndTheDefaultSoundsAndKeepsAllSixSoundKeys) {
  // Starts from a level other than the expected 5, so the launch itself has to make the change.
  engine::Quality::SetQualityLevel(1, true);
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  boot.Frame();
  EXPECT_EQ(engine::Quality::GetQualityLevel(), 5);
  // The sample count is compared as well, because the level number alone would not show that the
  // costly part of the switch took place.
  EXPECT_EQ(engine::Quality::MsaaSamples(), engine::Quality::Levels()[5].msaaSamples)
      << "the expensive change was not applied";
  appfw::SoundComponent* sound = Brindle::GameEntry::Sound();
  ASSERT_NE(sound, nullptr);
  const std::pair<const char*, float> volumes[] = {{"Music", 0.3f}, {"Sound", 1.0f}, {"UISound", 1.0f}};
  for (const auto& [group, volume] : volumes) {
    SCOPED_TRACE(group);
    EXPECT_FALSE(sound->GetSoundGroup(group)->Mute());
    EXPECT_FLOAT_EQ(sound->GetSoundGroup(group)->Volume(), volume);
  }
  // Kept at once, not only when the run ends.
  const nlohmann::json stored = ReadJson(m_data.Path() / "Settings.json");
  for (const char* key : SoundKeys) EXPECT_TRUE(stored.contains(key)) << key;
  EXPECT_FLOAT_EQ(stored["Setting.MusicVolume"].get<float>(), 0.3f);
  EXPECT_EQ(stored["Setting.MusicMuted"], false);
  EXPECT_FALSE(stored.contains("Setting.QualityLevel")) << "the quality level is read, never written";
  // The build information was read.
  EXPECT_TRUE(Brindle::GameEntry::BuiltinData()->BuildInfo().has_value());
}

TEST_F(ProcedureLaunchTest, StoredQualityAndSoundSettingsAreApplied) {
  // Setting.SoundMuted and Setting.UISoundVolume are left out on purpose: the checks below expect
  // their defaults, unmuted and 1.0, next to the stored values.
  WriteData("Settings.json", {{"Setting.QualityLevel", 2},
                              {"Setting.MusicMuted", true},
                              {"Setting.MusicVolume", 0.5},
                              {"Setting.SoundVolume", 0.25},
                              {"Setting.UISoundMuted", true}});
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  boot.Frame();
  EXPECT_EQ(engine::Quality::GetQualityLevel(), 2);
  appfw::SoundComponent* sound = Brindle::GameEntry::Sound();
  EXPECT_TRUE(sound->GetSoundGroup("Music")->Mute());
  EXPECT_FLOAT_EQ(sound->GetSoundGroup("Music")->Volume(), 0.5f);
  EXPECT_FALSE(sound->GetSoundGroup("Sound")->Mute());
  EXPECT_FLOAT_EQ(sound->GetSoundGroup("Sound")->Volume(), 0.25f);
  EXPECT_TRUE(sound->GetSoundGroup("UISound")->Mute());
  EXPECT_FLOAT_EQ(sound->GetSoundGroup("UISound")->Volume(), 1.0f);
  // The stored values must survive the launch unchanged, and the absent Setting.SoundMuted must
  // have been added as false.
  const nlohmann::json stored = ReadJson(m_data.Path() / "Settings.json");
  EXPECT_EQ(stored["Setting.QualityLevel"], 2);
  EXPECT_EQ(stored["Setting.MusicMuted"], true);
  EXPECT_EQ(stored["Setting.SoundMuted"], false);
}

}  // namespace
