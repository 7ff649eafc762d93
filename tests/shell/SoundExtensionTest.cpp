/*
 * Drives the static SoundExtension calls against the fixture's sound component and checks the
 * agents, recorded plays, warnings and stored settings that result. A setting component is added
 * beside the sound service, so an effect can be checked in memory and, after ReloadSettings, in
 * the file. Sounds load asynchronously: a test plays, pumps or waits until the load is through,
 * and then counts frames to place itself within a fade. The id of the current music is static and
 * would outlive a test, so it is cleared before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "appfw/setting/SettingComponent.h"
#include "engine/core/Log.h"
#include "shell/SoundExtension.h"
#include "tests/appfw/sound/SoundFixture.h"

namespace {

using Brindle::SoundExtension;
using engine::AudioRecordKind;
using engine::LogLevel;

class SoundExtensionTest : public soundtest::SoundWorld {
 protected:
  void SetUp() override {
    SoundExtension::s_MusicSerialId.reset();
    soundtest::SoundWorld::SetUp();
  }
  void TearDown() override {
    SoundExtension::s_MusicSerialId.reset();
    soundtest::SoundWorld::TearDown();
  }
  void AddServices(engine::SceneObject& entry) override {
    m_setting = &entry.AddComponent<appfw::SettingComponent>();
  }
  // Forgets what is in memory and reads the store's file again.
  void ReloadSettings() {
    // Without this a value that was set but not saved could still be found in memory, and the
    // checks after a reload would prove nothing.
    m_setting->RemoveAllSettings();
    // A failed ASSERT leaves this helper only; the calling test records the failure and goes on.
    ASSERT_TRUE(m_setting->Load());
  }

  appfw::SettingComponent* m_setting = nullptr;
};

TEST_F(SoundExtensionTest, PlayMusicTwiceOverlapsForOneSecond) {
  const std::optional<int> first = SoundExtension::PlayMusic(m_sound, "wind");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(SoundExtension::s_MusicSerialId, first);
  // PlayMusic returns an id before the clip is loaded; the agent exists only some frames later.
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(*first) != nullptr; }));
  // A fade is half done after 30 frames, so it takes about 60; 70 leaves it finished with some to
  // spare.
  Frames(70);
  EXPECT_FLOAT_EQ(VolumeOf(*first), 1.0f);
  // Used at once and not kept: this agent is gone once the second music has faded in.
  const appfw::SoundAgent* agent = m_sound->FindSoundAgent(*first);
  EXPECT_TRUE(agent->loop);
  EXPECT_EQ(agent->priority, 64);

  const std::optional<int> second = SoundExtension::PlayMusic(m_sound, "wind");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second, first);
  // The id moves to the new music at once, while the first can still be heard.
  EXPECT_EQ(SoundExtension::s_MusicSerialId, second);
  Frames(30);  // half way: one going down, one coming up
  // The tolerance of 0.05 is three frames of a 60-frame fade.
  EXPECT_NEAR(VolumeOf(*first), 0.5f, 0.05f);
  EXPECT_NEAR(VolumeOf(*second), 0.5f, 0.05f);
  EXPECT_EQ(m_sound->GetSoundGroup("Music")->PlayingCount(), 2u);
  // 30 + 32 = 62 frames, just past the end of the fade; the first agent is removed by then, not
  // merely silent.
  Frames(32);
  EXPECT_EQ(m_sound->FindSoundAgent(*first), nullptr);
  EXPECT_FLOAT_EQ(VolumeOf(*second), 1.0f);
  const auto plays = Recorder().RecordsOf(AudioRecordKind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].clipName, "Assets/Project/Audio/Music/wind.mp3");
  EXPECT_TRUE(plays[1].loop);
}

TEST_F(SoundExtensionTest, StopMusicTwiceStopsOnceAndFadesOut) {
  const int id = *SoundExtension::PlayMusic(m_sound, "wind");
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(id) != nullptr; }));
  Frames(70);
  engine::LogCapture log;
  SoundExtension::StopMusic(m_sound);
  // Cleared when the stop is asked for, not when the fade ends; so the second StopMusic finds no
  // music.
  EXPECT_FALSE(SoundExtension::s_MusicSerialId.has_value());
  Frames(30);
  SoundExtension::StopMusic(m_sound);  // nothing to stop: the fade goes on, not cut
  EXPECT_NEAR(VolumeOf(id), 0.5f, 0.05f);
  Frames(32);
  EXPECT_EQ(m_sound->FindSoundAgent(id), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SoundExtensionTest, MuteMusicIsAppliedStoredAndSavedAtOnce) {
  const int id = *SoundExtension::PlayMusic(m_sound, "wind");
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(id) != nullptr; }));
  Frames(70);
  SoundExtension::Mute(m_sound, "Music", true);
  EXPECT_TRUE(SoundExtension::IsMuted(m_sound, "Music"));
  // No frame is played in between: muting reaches a sound that is already playing within the call.
  EXPECT_FLOAT_EQ(VolumeOf(id), 0.0f);
  ReloadSettings();
  EXPECT_TRUE(m_setting->HasSetting("Setting.MusicMuted"));
  // The default is the opposite of the expected value, so a missing key cannot pass for a stored
  // one. The check after unmuting turns the default round for the same reason.
  EXPECT_TRUE(m_setting->GetBool("Setting.MusicMuted", false));
  EXPECT_FALSE(SoundExtension::IsMuted(m_sound, "Sound"));

  SoundExtension::Mute(m_sound, "Music", false);
  EXPECT_FLOAT_EQ(VolumeOf(id), 1.0f);
  ReloadSettings();
  EXPECT_FALSE(m_setting->GetBool("Setting.MusicMuted", true));
}

TEST_F(SoundExtensionTest, VolumesAreSetStoredUnderTheGroupsKeys) {
  struct Case {
    const char* group;
    float volume;
    const char* key;
    float stored;
  };
  // The last case goes past the range: 1.5 is cut to 1.0, both in the group and in the store.
  for (const Case& c :
       {Case{"Music", 0.3f, "Setting.MusicVolume", 0.3f}, Case{"Sound", 0.75f, "Setting.SoundVolume", 0.75f},
        Case{"UISound", 1.5f, "Setting.UISoundVolume", 1.0f}}) {
    SoundExtension::SetVolume(m_sound, c.group, c.volume);
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(m_sound, c.group), c.stored) << c.group;
    ReloadSettings();
    // -1 is no possible volume, so it shows up a key that was not saved.
    EXPECT_FLOAT_EQ(m_setting->GetFloat(c.key, -1.0f), c.stored) << c.key;
  }
}

TEST_F(SoundExtensionTest, InvalidGroupsWarnAndChangeNothing) {
  struct Case {
    const char* group;
    const char* warning;
  };
  for (const Case& c :
       {Case{"", "Sound group is invalid."}, Case{"Voices", "Sound group 'Voices' is invalid."}}) {
    SCOPED_TRACE(c.group);
    engine::LogCapture log;
    // An unknown group reads as muted and at volume 0, so a caller that ignores the warning treats
    // it as silent.
    EXPECT_TRUE(SoundExtension::IsMuted(m_sound, c.group));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(m_sound, c.group), 0.0f);
    SoundExtension::Mute(m_sound, c.group, true);
    SoundExtension::SetVolume(m_sound, c.group, 0.5f);
    // One warning from each of the four calls above, the two that only read included.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
    for (const engine::LogEntry& entry : log.Entries()) EXPECT_EQ(entry.text, c.warning);
  }
  // The refused calls must leave no key behind, nor even create the file.
  EXPECT_EQ(m_setting->Count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(appfw::SettingComponent::FilePath()));
}

TEST_F(SoundExtensionTest, GameAndUISoundsPlayFlatInTheirGroupsWithoutLooping) {
  const std::optional<int> coin = SoundExtension::PlaySound(m_sound, "coin");
  const std::optional<int> click = SoundExtension::PlayUISound(m_sound, "click");
  // Both ids are dereferenced at the end, so the test stops here if either is missing.
  ASSERT_TRUE(coin && click);
  WaitLoaded();
  const auto plays = Recorder().RecordsOf(AudioRecordKind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].clipName, "Assets/Project/Audio/Sounds/coin.mp3");
  EXPECT_EQ(plays[1].clipName, "Assets/Project/Audio/UISounds/click.wav");
  for (const auto& play : plays) {
    EXPECT_FALSE(play.loop);
    EXPECT_FLOAT_EQ(play.volume, 1.0f);
  }
  EXPECT_EQ(
      m_sound->GetSoundGroup("Sound")->PlayingCount() + m_sound->GetSoundGroup("UISound")->PlayingCount(),
      2u);
  EXPECT_EQ(successes, (std::vector<int>{*coin, *click}));
}

TEST_F(SoundExtensionTest, EveryShippedSoundPlays) {
  for (const char* name : {"wallBreak", "wallHit", "sausage", "firering", "coin", "goldbag", "speedup",
                           "fireworks", "fly", "falldown", "sound_win", "sound_lose"}) {
    SoundExtension::PlaySound(m_sound, name);
  }
  SoundExtension::PlayMusic(m_sound, "wind");
  SoundExtension::PlayUISound(m_sound, "click");
  WaitLoaded();
  // The message is streamed only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failures.empty()) << failures.front().message;
  // 12 game sounds, one music and one UI sound make 14; a sound that is replaced later has still
  // started and counts.
  EXPECT_EQ(successes.size(), 14u);  // the Sound group holds 8 at once; later ones replace the oldest
}

TEST_F(SoundExtensionTest, MissingSoundIsAWarningNamingItsPath) {
  engine::LogCapture log;
  SoundExtension::PlaySound(m_sound, "nothere");
  WaitLoaded();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Assets/Project/Audio/Sounds/nothere.mp3"));
}

TEST_F(SoundExtensionTest, NullSoundServiceIsAWarningNotACrash) {
  engine::LogCapture log;
  EXPECT_FALSE(SoundExtension::PlayMusic(nullptr, "wind").has_value());
  EXPECT_FALSE(SoundExtension::PlaySound(nullptr, "coin").has_value());
  EXPECT_FALSE(SoundExtension::PlayUISound(nullptr, "click").has_value());
  SoundExtension::StopMusic(nullptr);
  EXPECT_TRUE(SoundExtension::IsMuted(nullptr, "Music"));
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume(nullptr, "Music"), 0.0f);
  SoundExtension::Mute(nullptr, "Music", true);
  SoundExtension::SetVolume(nullptr, "Music", 0.5f);
  // Three plays, the stop, two reads and two writes make eight. StopMusic warns here although no
  // music is current, unlike a repeated stop on a real service.
  EXPECT_EQ(log.Count(LogLevel::Warning), 8u);
  EXPECT_EQ(m_setting->Count(), 0u);
}

}  // namespace
