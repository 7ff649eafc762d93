/*
 * Exercises the output that makes no sound but keeps voices, clips and a log of requests. Its
 * clock moves only through Update, so the tests step time by hand and know exactly when a voice
 * should end. They then read the outcome from the voice queries or from the records, which list
 * requests and natural endings in order.
 */
#include <gtest/gtest.h>

#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/WavBytes.h"
#include "tests/support/AllocCounter.h"

namespace {

using engine::AudioRecordKind;

TEST(SilentAudioOutput, VoiceEndsAfterItsClipLengthAndLoopsDoNot) {
  engine::SilentAudioOutput output;
  const engine::ClipHandle clip = output.LoadClip("half", audiotest::MakeWav(0.5)).clip;
  ASSERT_NE(clip, 0u);
  EXPECT_NEAR(output.ClipLength(clip).value_or(0.0f), 0.5f, 0.001f);
  const engine::VoiceId once = output.Play(clip, {});
  engine::VoiceOptions looping;
  looping.loop = true;
  const engine::VoiceId loop = output.Play(clip, looping);
  EXPECT_NE(once, loop);

  // The first step leaves the 0.5 s voice at 0.3 s, and the second takes it to 0.6 s, past its
  // end. The looping voice passes the same point and goes on.
  output.Update(0.3f);
  EXPECT_TRUE(output.IsPlaying(once));
  output.Update(0.3f);
  EXPECT_FALSE(output.IsPlaying(once));
  EXPECT_TRUE(output.IsPlaying(loop));
  output.Update(10.0f);
  EXPECT_TRUE(output.IsPlaying(loop));
  // This is an assertion because the next line indexes the first element. A single End record also
  // shows that the loop logged no ending as it wrapped.
  ASSERT_EQ(output.RecordsOf(AudioRecordKind::End).size(), 1u);
  EXPECT_EQ(output.RecordsOf(AudioRecordKind::End)[0].voice, once);
}

TEST(SilentAudioOutput, UnknownBytesLastOneSecondAndPausedVoicesDoNotAdvance) {
  engine::SilentAudioOutput output;
  // Unreadable bytes still get a clip that can be played. It reports no length, and its voices
  // last one second.
  const engine::ClipHandle clip = output.LoadClip("blob", "not a sound").clip;
  EXPECT_FALSE(output.ClipLength(clip).has_value());
  const engine::VoiceId voice = output.Play(clip, {});
  output.Pause(voice);
  output.Update(5.0f);
  EXPECT_TRUE(output.IsPlaying(voice));
  EXPECT_TRUE(output.IsPaused(voice));
  output.Resume(voice);
  // The 5 s spent paused do not count: the voice is at 0.9 s here and at 1.1 s after the next
  // step, when it ends.
  output.Update(0.9f);
  EXPECT_TRUE(output.IsPlaying(voice));
  output.Update(0.2f);
  EXPECT_FALSE(output.IsPlaying(voice));
}

TEST(SilentAudioOutput, RecordsEveryRequestInOrder) {
  engine::SilentAudioOutput output;
  const engine::ClipHandle clip = output.LoadClip("click", audiotest::MakeWav(0.1)).clip;
  engine::VoiceOptions options;
  options.volume = 0.5f;
  options.pitch = 1.5f;
  options.pan = -0.25f;
  const engine::VoiceId voice = output.Play(clip, options);
  output.SetVolume(voice, 2.0f);  // clamped
  output.Pause(voice);
  output.Resume(voice);
  output.Stop(voice);
  // Requests on a voice that is gone leave no record, so the seven calls after Play's setup add up
  // to five records: Play, Volume, Pause, Resume and Stop.
  output.Stop(voice);  // already gone: nothing more
  output.SetVolume(voice, 0.1f);

  const auto& records = output.Records();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].kind, AudioRecordKind::Play);
  EXPECT_EQ(records[0].clipName, "click");
  EXPECT_FLOAT_EQ(records[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(records[0].pitch, 1.5f);
  EXPECT_FLOAT_EQ(records[0].pan, -0.25f);
  EXPECT_EQ(records[1].kind, AudioRecordKind::Volume);
  // The record holds the clamped volume, 1.0, and not the 2.0 that was asked for.
  EXPECT_FLOAT_EQ(records[1].volume, 1.0f);
  EXPECT_EQ(records[2].kind, AudioRecordKind::Pause);
  EXPECT_EQ(records[3].kind, AudioRecordKind::Resume);
  EXPECT_EQ(records[4].kind, AudioRecordKind::Stop);
  EXPECT_TRUE(output.Voices().empty());
}

TEST(SilentAudioOutput, UnloadStopsItsVoicesAndUnknownClipsDoNotPlay) {
  engine::SilentAudioOutput output;
  const engine::ClipHandle clip = output.LoadClip("a", audiotest::MakeWav(0.1)).clip;
  const engine::VoiceId voice = output.Play(clip, {});
  output.UnloadClip(clip);
  EXPECT_FALSE(output.IsPlaying(voice));
  EXPECT_EQ(output.ClipCount(), 0u);

  // The capture opens after the unload, so the count covers just the refused Play, which returns
  // voice 0.
  engine::LogCapture log;
  EXPECT_EQ(output.Play(clip, {}), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  // Empty bytes are refused outright, unlike unreadable ones, which still load.
  EXPECT_EQ(output.LoadClip("empty", "").clip, 0u);
}

// A headless run plays, fades and ends sounds in its frames: once the output has recorded its
// first request, none of that takes heap, and a long run keeps the newer records in order.
TEST(SilentAudioOutput, WarmRequestsAllocateNothingAndOldRecordsAreDropped) {
  engine::SilentAudioOutput output;
  const engine::ClipHandle clip =
      output.LoadClip("Assets/Project/Audio/Sounds/a-long-clip-name.mp3", audiotest::MakeWav(0.1)).clip;
  // One play and stop before counting lets the output set up its storage. The long clip name
  // matters too: it exceeds the usual small-string buffer, so copying it per record would show up
  // as an allocation.
  output.Stop(output.Play(clip, {}));
  std::uint64_t allocations = 0;
  {
    const testsupport::AllocationScope scope;
    for (int i = 0; i < 100; ++i) {
      const engine::VoiceId voice = output.Play(clip, {});
      output.SetVolume(voice, 0.5f);
      // A step of 0.2 s outlasts the 0.1 s clip, so each pass starts, changes and ends a voice,
      // and none is left over.
      output.Update(0.2f);
    }
    // The count is taken inside the scope and checked after it, which keeps the assertion's own
    // work out of the figure.
    allocations = scope.Count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(output.Records().back().kind, AudioRecordKind::End);
  EXPECT_EQ(output.Records().back().clipName, "Assets/Project/Audio/Sounds/a-long-clip-name.mp3");

  while (output.Records().size() < engine::SilentAudioOutput::RecordLimit) output.Stop(output.Play(clip, {}));
  // The list is at its limit here, so this request drops the older half before adding its own
  // record, leaving half the limit plus one.
  const engine::VoiceId last = output.Play(clip, {});
  EXPECT_EQ(output.Records().size(), engine::SilentAudioOutput::RecordLimit / 2 + 1);
  EXPECT_EQ(output.Records().back().voice, last);
  output.UnloadClip(clip);
  EXPECT_EQ(output.Records().back().clipName, "Assets/Project/Audio/Sounds/a-long-clip-name.mp3")
      << "a record names its clip after the clip is gone";
}

}  // namespace
