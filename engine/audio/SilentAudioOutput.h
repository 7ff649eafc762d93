#pragma once

// The output that plays nothing. It keeps time as a device would: a voice that does not loop
// ends once Update has advanced it by its clip's length (read from the wav or mp3 headers, else
// one second); paused voices do not advance. Every play, stop, pause, resume and volume change is
// recorded, so tests and headless runs can see what would have been heard.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

enum class AudioRecordKind { Play, Stop, End, Pause, Resume, Volume };

struct AudioRecord {
  AudioRecordKind kind = AudioRecordKind::Play;
  VoiceId voice = 0;
  std::string_view clipName;  // lives as long as the output
  float volume = 0.0f;        // Play: the start volume; Volume: the new one
  bool loop = false;          // Play only
  float pitch = 1.0f;         // Play only
  float pan = 0.0f;           // Play only
};

class SilentAudioOutput final : public AudioOutput {
 public:
  // Clips used when the bytes give no length.
  static constexpr float DefaultClipSeconds = 1.0f;
  // Beyond this many records the older half is dropped, so a long headless run stays small. The
  // room is taken once, with the first record: a headless frame that plays, fades or ends a sound
  // then allocates nothing.
  static constexpr std::size_t RecordLimit = 10000;

  SilentAudioOutput();

  std::string_view BackendName() const override { return "silent"; }
  LoadClipResult LoadClip(std::string_view name, std::string_view bytes) override;
  void UnloadClip(ClipHandle clip) override;
  std::optional<float> ClipLength(ClipHandle clip) const override;
  VoiceId Play(ClipHandle clip, const VoiceOptions& options) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void Update(float seconds) override;

  // What happened, oldest first. Natural ends are recorded as End.
  const std::vector<AudioRecord>& Records() const { return m_records; }
  void ClearRecords() { m_records.clear(); }
  // The records of one kind, in order.
  std::vector<AudioRecord> RecordsOf(AudioRecordKind kind) const;

  // Voices that have not ended, in the order they started.
  std::vector<VoiceId> Voices() const;
  // A live voice's clip name, current volume, pause flag and seconds played; nothing when ended.
  std::optional<std::string> VoiceClip(VoiceId voice) const;
  std::optional<float> VoiceVolume(VoiceId voice) const;
  std::optional<float> VoicePosition(VoiceId voice) const;
  bool IsPaused(VoiceId voice) const;
  std::size_t ClipCount() const { return m_clips.size(); }

 private:
  struct Clip {
    std::string_view name;  // in m_names
    std::optional<float> length;
  };
  struct Voice {
    ClipHandle clip = 0;
    VoiceOptions options;
    float position = 0.0f;
    bool paused = false;
  };
  using Voices_ = std::vector<std::pair<VoiceId, Voice>>;
  Voices_::iterator FindVoice(VoiceId voice);
  Voices_::const_iterator FindVoice(VoiceId voice) const;
  void Record(const AudioRecord& record);
  void End(VoiceId voice, AudioRecordKind kind);

  // Every clip name ever loaded: records name their clip after it is unloaded.
  std::unordered_set<std::string> m_names;
  std::unordered_map<ClipHandle, Clip> m_clips;
  // In the order they started (ids rise), so ends in one update are recorded in that order.
  Voices_ m_voices;
  std::vector<VoiceId> m_ended;  // Update's scratch list, kept for its room
  std::vector<AudioRecord> m_records;
  ClipHandle m_nextClip = 1;
  VoiceId m_nextVoice = 1;
};

}  // namespace engine
