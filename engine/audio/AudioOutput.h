#pragma once

// Sound output: clips decoded from file bytes, played on voices. Two backends: the device
// (MixerAudioOutput.cpp) and a silent one that plays nothing and records what it was asked to do
// (SilentAudioOutput.h), for tests and headless runs. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A decoded clip of one output; 0 is no clip.
using ClipHandle = std::uint32_t;
// One playing (or paused) sound of one output; ids are never reused by that output; 0 is none.
using VoiceId = std::uint32_t;

struct LoadClipResult {
  ClipHandle clip = 0;  // 0 when the bytes could not be decoded
  std::string error;    // names the clip and the problem when clip is 0
};

struct VoiceOptions {
  bool loop = false;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate factor; backends that cannot change it ignore it
  float pan = 0.0f;     // -1 left .. 0 centre .. 1 right
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // "device" or "silent", for logs.
  virtual std::string_view BackendName() const = 0;

  // Decodes `bytes` (a whole wav or mp3 file) into a clip called `name`; the output owns the clip
  // and copies what it needs, so `bytes` may go after the call.
  virtual LoadClipResult LoadClip(std::string_view name, std::string_view bytes) = 0;
  // Stops the voices playing `clip` and frees it. Unknown handles are ignored.
  virtual void UnloadClip(ClipHandle clip) = 0;
  // The clip's length in seconds, when the backend knows it.
  virtual std::optional<float> ClipLength(ClipHandle clip) const = 0;

  // Starts `clip` on a new voice. Returns 0 (logged) when the clip is unknown or no voice can be
  // had. A looping voice plays until stopped; another ends by itself at the clip's end.
  virtual VoiceId Play(ClipHandle clip, const VoiceOptions& options) = 0;
  // Changes a voice's volume (0..1, clamped). Ended or unknown voices are ignored, as below.
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  // Ends the voice at once.
  virtual void Stop(VoiceId voice) = 0;
  // True while the voice has not ended: playing or paused.
  virtual bool IsPlaying(VoiceId voice) const = 0;

  // Once per frame with the frame's real seconds: retires voices that ended.
  virtual void Update(float seconds) = 0;
};

enum class AudioOutputKind { Silent, Device };

// The output of `kind`. When the device cannot be opened, logs one warning and returns the
// silent output, so the game runs on without sound.
std::unique_ptr<AudioOutput> CreateAudioOutput(AudioOutputKind kind);

// The device output, or null with `error` set when no audio device can be opened (only one
// device output may exist at a time). Most callers want CreateAudioOutput.
std::unique_ptr<AudioOutput> OpenMixerAudioOutput(std::string& error);

}  // namespace engine
