/*
 * Plays sounds through the sound service on a recording output and checks three things: what
 * reached that output, which serial ids still have an agent, and which success or failure events
 * arrived. PlaySound returns a serial id at once, but a clip that is not cached loads while frames
 * are pumped, so tests wait before they look at agents, volumes or records. Events need one more
 * frame, which WaitLoaded adds. Fade times are checked by counting frames of 1/60 s. The last test
 * moves to the mixer output, where nothing is recorded and the checks go through Output() and the
 * agents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "appfw/base/ReferencePool.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/appfw/sound/SoundFixture.h"

namespace {

using appfw::PlaySoundErrorCode;
using appfw::PlaySoundParams;
using engine::AudioRecordKind;

constexpr const char* Coin = "Assets/Project/Audio/Sounds/coin.mp3";
constexpr const char* Fireworks = "Assets/Project/Audio/Sounds/fireworks.mp3";
constexpr const char* Wind = "Assets/Project/Audio/Music/wind.mp3";
constexpr const char* Click = "Assets/Project/Audio/UISounds/click.wav";

// The object comes from the pool and PlaySound gives it back, so pass each result to one call and
// do not read it afterwards. The defaults describe a sound that plays once, at full volume and
// without a fade.
PlaySoundParams* Params(int priority, bool loop = false, float fadeIn = 0.0f, float volume = 1.0f) {
  PlaySoundParams* params = PlaySoundParams::Create();
  params->Priority = priority;
  params->Loop = loop;
  params->FadeInSeconds = fadeIn;
  params->VolumeInSoundGroup = volume;
  return params;
}

// Adds nothing to the fixture. Unless a test calls Build itself, it starts with the groups Music
// (2 agents), Sound (8) and UISound (4).
class SoundComponentTest : public soundtest::SoundWorld {};

TEST_F(SoundComponentTest, LoadsOnceThenPlaysFromTheCacheWithIncreasingSerialIds) {
  const int first = m_sound->PlaySound(Coin, "Sound", 30);
  const int second = m_sound->PlaySound(Coin, "Sound", 30);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(m_sound->IsLoadingSound(first));
  EXPECT_EQ(m_sound->GetAllLoadingSoundSerialIds(), (std::vector<int>{1, 2}));
  // No frame has run, so both requests are only waiting for their clip and the output has seen
  // nothing.
  EXPECT_TRUE(Recorder().Records().empty());

  WaitLoaded();
  EXPECT_EQ(successes, (std::vector<int>{1, 2}));
  EXPECT_EQ(Recorder().ClipCount(), 1u);  // one decode for both
  // An assertion rather than an expectation, because the next line indexes the result.
  ASSERT_EQ(Recorder().RecordsOf(AudioRecordKind::Play).size(), 2u);
  EXPECT_EQ(Recorder().RecordsOf(AudioRecordKind::Play)[0].clipName, Coin);

  // Cached: the third starts at once, without loading.
  const int third = m_sound->PlaySound(Coin, "Sound", 30);
  EXPECT_EQ(third, 3);
  EXPECT_FALSE(m_sound->IsLoadingSound(third));
  EXPECT_NE(m_sound->FindSoundAgent(third), nullptr);
  // The two loaded sounds started a frame or so ago and are still running, so the cached one makes
  // three.
  EXPECT_EQ(m_sound->GetSoundGroup("Sound")->PlayingCount(), 3u);
}

TEST_F(SoundComponentTest, ParamsFromThePoolAreGivenBack) {
  // The count belongs to the pool and not to this world, so compare with a baseline instead of
  // zero.
  const std::size_t using0 = appfw::ReferencePool::UsingCount<PlaySoundParams>();
  m_sound->PlaySound(Coin, "Sound", 30, Params(0));
  // This group does not exist: a refused call must release its params just like an accepted one.
  m_sound->PlaySound(Coin, "Nowhere", 30, Params(0));
  // No frame has run yet, so the params go back during the call, even for a sound that is still
  // loading.
  EXPECT_EQ(appfw::ReferencePool::UsingCount<PlaySoundParams>(), using0);
  PlaySoundParams onStack;  // not the pool's: read, never released
  onStack.Loop = true;
  engine::LogCapture log;
  m_sound->PlaySound(Coin, "Sound", 30, &onStack);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  // Still set, so the call did not clear the caller's object.
  EXPECT_TRUE(onStack.Loop);
}

TEST_F(SoundComponentTest, GroupsComeFromTheDeclaredFields) {
  // Build replaces the world that SetUp made and points m_sound at the new component; pointers
  // taken before it would dangle.
  Build(R"({"soundGroups": [
      {"name": "Music", "agentCount": 1, "mute": true, "volume": 0.3, "avoidBeingReplacedBySamePriority": true},
      {"name": "Sound", "agentCount": 8, "volume": 7.0}]})");
  ASSERT_TRUE(m_sound->HasSoundGroup("Music"));
  const appfw::SoundGroup* music = m_sound->GetSoundGroup("Music");
  EXPECT_TRUE(music->Mute());
  EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
  EXPECT_TRUE(music->AvoidBeingReplacedBySamePriority());
  EXPECT_EQ(music->SoundAgentCount(), 1u);
  EXPECT_FLOAT_EQ(m_sound->GetSoundGroup("Sound")->Volume(), 1.0f);  // clamped
  // The start-up groups had a UISound. It is gone here, so the groups come from the fields alone.
  EXPECT_EQ(m_sound->GetSoundGroup("UISound"), nullptr);

  engine::LogCapture log;
  // A name already taken and an empty name are both refused, with one error each.
  EXPECT_FALSE(m_sound->AddSoundGroup("Music", false, false, 1.0f, 2));
  EXPECT_FALSE(m_sound->AddSoundGroup("", false, false, 1.0f, 2));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(SoundComponentTest, AgentReplacementFollowsPriority) {
  // One row gives the two priorities and the group's setting. A single flag is enough for the
  // result: the old sound loses its agent exactly when the new one gets it.
  struct Case {
    int playing;
    int incoming;
    bool avoidSame;
    bool replaced;
  };
  const Case cases[] = {
      {0, 1, false, true},   // higher priority takes the agent
      {1, 0, false, false},  // lower priority fails
      {1, 1, false, true},   // equal replaces ...
      {1, 1, true, false},   // ... unless the group avoids it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playing << " -> " << c.incoming << " avoid " << c.avoidSame);
    // One agent per group forces the two sounds to compete. All rows share one world, so the name
    // is built from the row's values, for example One010 for the first row and One111 for the
    // last.
    ASSERT_TRUE(m_sound->AddSoundGroup(
        "One" + std::to_string(c.playing) + std::to_string(c.incoming) + std::to_string(c.avoidSame),
        c.avoidSame, false, 1.0f, 1));
    const std::string group =
        "One" + std::to_string(c.playing) + std::to_string(c.incoming) + std::to_string(c.avoidSame);
    // Looping keeps the old sound from ending by itself and freeing the agent.
    const int old = m_sound->PlaySound(Fireworks, group, 0, Params(c.playing, true));
    WaitLoaded();
    failures.clear();
    // The clip is cached by now, so the contest for the agent is settled inside this call; the
    // frame after it only delivers the failure event.
    const int incoming = m_sound->PlaySound(Fireworks, group, 0, Params(c.incoming, true));
    Frames(1);
    EXPECT_EQ(m_sound->FindSoundAgent(old) == nullptr, c.replaced);
    EXPECT_EQ(m_sound->FindSoundAgent(incoming) != nullptr, c.replaced);
    if (!c.replaced) {
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_EQ(failures[0].serialId, incoming);
      EXPECT_EQ(failures[0].code, PlaySoundErrorCode::IgnoredDueToLowPriority);
    } else {
      EXPECT_TRUE(failures.empty());
    }
  }
}

// Three agents hold priorities 5, 1 and 1. Two sounds of priority 3 then arrive: the first takes
// the agent of the older 1, the second that of the newer 1, which leaves 5, 3 and 3.
TEST_F(SoundComponentTest, ReplacesTheLowestPriorityThenTheOldest) {
  ASSERT_TRUE(m_sound->AddSoundGroup("Three", false, false, 1.0f, 3));
  const int high = m_sound->PlaySound(Fireworks, "Three", 0, Params(5, true));
  const int lowOld = m_sound->PlaySound(Fireworks, "Three", 0, Params(1, true));
  const int lowNew = m_sound->PlaySound(Fireworks, "Three", 0, Params(1, true));
  WaitLoaded();
  const int first = m_sound->PlaySound(Fireworks, "Three", 0, Params(3, true));
  EXPECT_EQ(m_sound->FindSoundAgent(lowOld), nullptr);
  const int second = m_sound->PlaySound(Fireworks, "Three", 0, Params(3, true));
  EXPECT_EQ(m_sound->FindSoundAgent(lowNew), nullptr);
  for (int alive : {high, first, second}) EXPECT_NE(m_sound->FindSoundAgent(alive), nullptr) << alive;
  // Replaced voices stop on the output at once.
  EXPECT_EQ(Recorder().RecordsOf(AudioRecordKind::Stop).size(), 2u);
}

// The volume on the output is the group volume times the sound's own volume, and zero when either
// of them is muted. No frame runs between a setter and its check, so a change must reach playing
// voices inside the setter.
TEST_F(SoundComponentTest, EffectiveVolumeFollowsGroupAndSoundSettingsAtOnce) {
  appfw::SoundGroup* sound = m_sound->GetSoundGroup("Sound");
  sound->SetVolume(0.5f);
  const int id = m_sound->PlaySound(Fireworks, "Sound", 30, Params(0, true, 0.0f, 0.5f));
  PlaySoundParams* muted = Params(0, true);
  muted->MuteInSoundGroup = true;
  const int silent = m_sound->PlaySound(Fireworks, "Sound", 30, muted);
  WaitLoaded();
  // 0.5 for the group times 0.5 for the sound.
  EXPECT_FLOAT_EQ(VolumeOf(id), 0.25f);
  EXPECT_FLOAT_EQ(VolumeOf(silent), 0.0f);

  sound->SetMute(true);
  EXPECT_FLOAT_EQ(VolumeOf(id), 0.0f);
  sound->SetMute(false);
  EXPECT_FLOAT_EQ(VolumeOf(id), 0.25f);
  sound->SetVolume(1.0f);
  EXPECT_FLOAT_EQ(VolumeOf(id), 0.5f);
  // Raising the group volume must not undo the sound's own mute.
  EXPECT_FLOAT_EQ(VolumeOf(silent), 0.0f);
  // NaN compares false with both limits, so a plain clamp would let it through; the group stores 0
  // instead.
  sound->SetVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(sound->Volume(), 0.0f);
}

TEST_F(SoundComponentTest, FadesAreLinearOnUnscaledTime) {
  const int id = m_sound->PlaySound(Wind, "Music", 20, Params(64, true, 1.0f));
  // WaitLoaded would run an extra frame and move the fade on, so stop at the first frame that has
  // an agent.
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(id) != nullptr; }));
  EXPECT_LT(VolumeOf(id), 0.1f);
  engine::Time::SetTimeScale(0.0f);  // a paused game still fades its music
  // 30 frames are 0.5 s, half of the one-second fade.
  Frames(30);
  EXPECT_NEAR(VolumeOf(id), 0.5f, 0.05f);
  // 70 frames in all, about 1.17 s: the fade is over and the volume stays at 1.
  Frames(40);
  EXPECT_FLOAT_EQ(VolumeOf(id), 1.0f);

  EXPECT_TRUE(m_sound->StopSound(id, 0.5f));
  // 15 frames are 0.25 s, half of the fade-out; the next 20 carry it past its end at 30.
  Frames(15);
  EXPECT_NEAR(VolumeOf(id), 0.5f, 0.05f);
  Frames(20);
  EXPECT_EQ(m_sound->FindSoundAgent(id), nullptr);
  ASSERT_EQ(Recorder().RecordsOf(AudioRecordKind::Stop).size(), 1u);
  // The agent is free again, so the id is as unknown as one that was never given out.
  EXPECT_FALSE(m_sound->StopSound(id, 0.5f));
  EXPECT_FALSE(m_sound->StopSound(9999));
  // The scale is set by a static call and not on this world, so put it back for the next test.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(SoundComponentTest, FadeOutOfAFadingInSoundStartsWhereItIs) {
  const int id = m_sound->PlaySound(Wind, "Music", 20, Params(64, true, 1.0f));
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(id) != nullptr; }));
  Frames(30);
  const float reached = VolumeOf(id);
  // Makes sure the fade-in got well above zero, about 0.5 here, before the fade-out is compared
  // with it.
  ASSERT_GT(reached, 0.3f);
  m_sound->StopSound(id, 1.0f);
  Frames(1);
  EXPECT_LT(VolumeOf(id), reached);  // no jump back to full volume
  // With the frame above this makes 61, just past the 60 frames of a one-second fade.
  Frames(60);
  EXPECT_EQ(m_sound->FindSoundAgent(id), nullptr);
}

TEST_F(SoundComponentTest, SoundThatDoesNotLoopFreesItsAgentAtTheEnd) {
  const int id = m_sound->PlaySound(Click, "UISound", 30);
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(id) != nullptr; }));
  // Ten frames are about 167 ms.
  Frames(10);  // the click is 50 ms long
  EXPECT_EQ(m_sound->FindSoundAgent(id), nullptr);
  EXPECT_EQ(m_sound->GetSoundGroup("UISound")->PlayingCount(), 0u);
  // A sound that runs out is recorded as End, not as Stop.
  EXPECT_EQ(Recorder().RecordsOf(AudioRecordKind::End).size(), 1u);
}

TEST_F(SoundComponentTest, MissingAssetOrGroupFailsWithAWarningNamingIt) {
  engine::LogCapture log;
  // Both calls return a serial id. This one can fail only when the load does, while the unknown
  // group below is noticed during the call.
  const int missing = m_sound->PlaySound("Assets/Project/Audio/Sounds/nothere.mp3", "Sound", 30);
  const int noGroup = m_sound->PlaySound(Coin, "Voices", 30);
  WaitLoaded();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].serialId, noGroup);  // refused at once, so its event is first
  EXPECT_EQ(failures[0].code, PlaySoundErrorCode::SoundGroupNotExist);
  EXPECT_EQ(failures[1].serialId, missing);
  EXPECT_EQ(failures[1].code, PlaySoundErrorCode::LoadAssetFailure);
  EXPECT_NE(failures[1].message.find("nothere.mp3"), std::string::npos);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nothere.mp3"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Voices"));
  EXPECT_TRUE(successes.empty());
  EXPECT_FALSE(m_sound->IsLoadingSound(missing));
}

TEST_F(SoundComponentTest, StoppedWhileLoadingNeverPlays) {
  const int a = m_sound->PlaySound(Coin, "Sound", 30);
  const int b = m_sound->PlaySound(Wind, "Music", 20);
  const int c = m_sound->PlaySound(Click, "UISound", 30);
  // There is no voice to fade yet, so the fade time does not delay the stop and the id leaves the
  // loading list at once.
  EXPECT_TRUE(m_sound->StopSound(a, 1.0f));
  EXPECT_FALSE(m_sound->IsLoadingSound(a));
  EXPECT_EQ(m_sound->GetAllLoadingSoundSerialIds(), (std::vector<int>{b, c}));
  m_sound->StopAllLoadingSounds();
  EXPECT_TRUE(m_sound->GetAllLoadingSoundSerialIds().empty());
  Frames(1);
  // The clips still arrive and are kept; the stopped sounds stay silent.
  ASSERT_TRUE(PumpUntil([&] { return Recorder().ClipCount() == 3u; }));
  // One more frame, so that a late play or event would show up in the checks below.
  Frames(1);
  EXPECT_TRUE(Recorder().RecordsOf(AudioRecordKind::Play).empty());
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(failures.empty());
}

TEST_F(SoundComponentTest, StopAllLoadedSoundsAndPauseResume) {
  const int music = m_sound->PlaySound(Wind, "Music", 20, Params(64, true));
  const int effect = m_sound->PlaySound(Fireworks, "Sound", 30, Params(0, true));
  WaitLoaded();
  EXPECT_TRUE(m_sound->PauseSound(music));
  EXPECT_TRUE(Recorder().IsPaused(m_sound->FindSoundAgent(music)->voice));
  // Two seconds pass, and the paused sound keeps its agent.
  Frames(120);
  EXPECT_NE(m_sound->FindSoundAgent(music), nullptr);
  EXPECT_TRUE(m_sound->ResumeSound(music));
  EXPECT_FALSE(m_sound->PauseSound(12345));

  m_sound->StopAllLoadedSounds(0.5f);
  // The fade takes 30 frames; 40 leave room for the voices to be stopped.
  Frames(40);
  EXPECT_EQ(m_sound->FindSoundAgent(music), nullptr);
  EXPECT_EQ(m_sound->FindSoundAgent(effect), nullptr);
  EXPECT_TRUE(Recorder().Voices().empty());
}

TEST_F(SoundComponentTest, InjectedOutputReplacesTheOldOneAndStopsItsSounds) {
  const int id = m_sound->PlaySound(Fireworks, "Sound", 30, Params(0, true));
  WaitLoaded();
  ASSERT_NE(m_sound->FindSoundAgent(id), nullptr);
  auto fresh = std::make_unique<engine::SilentAudioOutput>();
  // The service takes ownership below, so keep a plain pointer to the new recorder. The old output
  // must not be used after the swap.
  engine::SilentAudioOutput* recorder = fresh.get();
  m_sound->UseOutput(std::move(fresh));
  EXPECT_EQ(m_sound->SilentOutput(), recorder);
  EXPECT_EQ(m_sound->FindSoundAgent(id), nullptr);
  // Clips are decoded anew for the new output.
  m_sound->PlaySound(Fireworks, "Sound", 30);
  WaitLoaded();
  EXPECT_EQ(recorder->RecordsOf(AudioRecordKind::Play).size(), 1u);
}

TEST_F(SoundComponentTest, PlaysFadesAndEndsOnTheDeviceOutput) {
  // The device output mixes on SDL's audio thread (the dummy driver in tests); the service only
  // polls it from the main thread, so ends are seen in the next Tick and never by a callback.
  std::string error;
  std::unique_ptr<engine::AudioOutput> device = engine::OpenMixerAudioOutput(error);
  ASSERT_NE(device, nullptr) << error;
  m_sound->UseOutput(std::move(device));
  // From here on Recorder() and VolumeOf() must not be used, since they dereference the silent
  // output.
  ASSERT_EQ(m_sound->SilentOutput(), nullptr);

  const int music = m_sound->PlaySound(Wind, "Music", 20, Params(64, true, 0.5f));
  const int coin = m_sound->PlaySound(Coin, "Sound", 30);
  WaitLoaded();
  std::sort(successes.begin(), successes.end());  // they arrive in load order
  ASSERT_EQ(successes, (std::vector<int>{music, coin}));
  const appfw::SoundAgent* agent = m_sound->FindSoundAgent(music);
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(m_sound->Output().IsPlaying(agent->voice));

  // The coin is under half a second long; the mixer plays in real time, so wait in small sleeps
  // for a generous number of frames.
  ASSERT_TRUE(PumpUntil([&] { return m_sound->FindSoundAgent(coin) == nullptr; }, 20000))
      << "the coin never ended on the device";
  EXPECT_EQ(m_sound->GetSoundGroup("Sound")->PlayingCount(), 0u);
  ASSERT_NE(m_sound->FindSoundAgent(music), nullptr);  // loops on
  // The mixer keeps no record of volumes, so the fade is read from the agent.
  EXPECT_FLOAT_EQ(m_sound->FindSoundAgent(music)->fade, 1.0f);

  EXPECT_TRUE(m_sound->PauseSound(music));
  EXPECT_TRUE(m_sound->ResumeSound(music));
  // Taken before the stop, because the agent that holds the voice id is gone afterwards.
  const engine::VoiceId voice = m_sound->FindSoundAgent(music)->voice;
  EXPECT_TRUE(m_sound->StopSound(music, 0.25f));
  // The fade needs 15 frames.
  Frames(20);  // fades run on frame time, not on the mixer's
  EXPECT_EQ(m_sound->FindSoundAgent(music), nullptr);
  EXPECT_FALSE(m_sound->Output().IsPlaying(voice));

  // The same clips play again from the cache while the world goes away with sounds playing.
  m_sound->PlaySound(Wind, "Music", 20, Params(64, true));
  EXPECT_EQ(m_sound->GetSoundGroup("Music")->PlayingCount(), 1u);
}

}  // namespace
