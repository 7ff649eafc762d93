// The device output, for real: the test suite selects SDL's dummy audio driver, which opens
// without hardware and mixes on its own thread as a device would.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/WavBytes.h"

namespace {

std::unique_ptr<engine::AudioOutput> OpenDevice() {
  std::string error;
  std::unique_ptr<engine::AudioOutput> output = engine::OpenMixerAudioOutput(error);
  EXPECT_NE(output, nullptr) << error;
  return output;
}

TEST(MixerAudioOutput, PlaysStopsAndReportsPlaying) {
  std::unique_ptr<engine::AudioOutput> output = OpenDevice();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->BackendName(), "device");
  const engine::LoadClipResult loaded = output->LoadClip("tone", audiotest::MakeWav(2.0));
  ASSERT_NE(loaded.clip, 0u) << loaded.error;
  EXPECT_NEAR(output->ClipLength(loaded.clip).value_or(0.0f), 2.0f, 0.01f);

  engine::VoiceOptions options;
  options.volume = 0.5f;
  options.pan = 0.5f;
  const engine::VoiceId voice = output->Play(loaded.clip, options);
  ASSERT_NE(voice, 0u);
  EXPECT_TRUE(output->IsPlaying(voice));
  output->SetVolume(voice, 0.2f);
  output->Pause(voice);
  EXPECT_TRUE(output->IsPlaying(voice));  // paused is not ended
  output->Resume(voice);
  output->Stop(voice);
  EXPECT_FALSE(output->IsPlaying(voice));
  output->Update(0.016f);
  EXPECT_FALSE(output->IsPlaying(voice));
}

TEST(MixerAudioOutput, ShortClipEndsByItselfAndChannelsGrowWithVoices) {
  std::unique_ptr<engine::AudioOutput> output = OpenDevice();
  ASSERT_NE(output, nullptr);
  const engine::ClipHandle shortClip = output->LoadClip("blip", audiotest::MakeWav(0.05)).clip;
  engine::VoiceOptions looping;
  looping.loop = true;
  const engine::ClipHandle loopClip = output->LoadClip("hum", audiotest::MakeWav(0.2)).clip;
  // More loops than the mixer starts with: every one keeps a voice of its own.
  std::vector<engine::VoiceId> loops;
  loops.reserve(12);
  for (int i = 0; i < 12; ++i) loops.push_back(output->Play(loopClip, looping));
  for (engine::VoiceId voice : loops) EXPECT_TRUE(output->IsPlaying(voice));

  const engine::VoiceId blip = output->Play(shortClip, {});
  ASSERT_NE(blip, 0u);
  // The dummy device mixes in real time; a loaded machine can starve its thread, so the bound is
  // a generous count of small sleeps (ten seconds) rather than a measure of its speed.
  int waits = 0;
  while (output->IsPlaying(blip) && waits < 1000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    output->Update(0.01f);
    ++waits;
  }
  EXPECT_FALSE(output->IsPlaying(blip)) << "a 50 ms clip was still playing after " << waits << " waits";
  for (engine::VoiceId voice : loops) EXPECT_TRUE(output->IsPlaying(voice));

  // A new voice on the freed channel gets a new id; the old one stays ended.
  const engine::VoiceId again = output->Play(shortClip, {});
  EXPECT_NE(again, blip);
  EXPECT_FALSE(output->IsPlaying(blip));
  output->UnloadClip(loopClip);
  for (engine::VoiceId voice : loops) EXPECT_FALSE(output->IsPlaying(voice));
}

TEST(MixerAudioOutput, DecodesTheShippedMp3AndRefusesGarbage) {
  std::unique_ptr<engine::AudioOutput> output = OpenDevice();
  ASSERT_NE(output, nullptr);
  const auto path =
      std::filesystem::path(BRINDLE_FIXTURES_DIR) / "../../assets/Project/Audio/Sounds/coin.mp3";
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const engine::LoadClipResult mp3 = output->LoadClip("coin", bytes);
  ASSERT_NE(mp3.clip, 0u) << mp3.error;
  EXPECT_NEAR(output->ClipLength(mp3.clip).value_or(0.0f), 0.4f, 0.15f);

  const engine::LoadClipResult bad = output->LoadClip("junk", "definitely not audio");
  EXPECT_EQ(bad.clip, 0u);
  EXPECT_NE(bad.error.find("junk"), std::string::npos);
}

TEST(MixerAudioOutput, OnlyOneDeviceOutputAtATimeAndTheFactoryFallsBack) {
  std::unique_ptr<engine::AudioOutput> first = OpenDevice();
  ASSERT_NE(first, nullptr);
  std::string error;
  EXPECT_EQ(engine::OpenMixerAudioOutput(error), nullptr);
  EXPECT_FALSE(error.empty());

  engine::LogCapture log;
  std::unique_ptr<engine::AudioOutput> fallback = engine::CreateAudioOutput(engine::AudioOutputKind::Device);
  EXPECT_EQ(fallback->BackendName(), "silent");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);

  first.reset();
  EXPECT_EQ(engine::CreateAudioOutput(engine::AudioOutputKind::Device)->BackendName(), "device");
  EXPECT_EQ(engine::CreateAudioOutput(engine::AudioOutputKind::Silent)->BackendName(), "silent");
}

}  // namespace
