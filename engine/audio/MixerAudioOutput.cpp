// The device output over SDL2_mixer: clips are decoded chunks, voices are mixer channels. A
// channel is lent to one voice at a time; voice ids are never reused, so a stale id held by a
// caller cannot reach the sound that later plays on the same channel.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

constexpr int Frequency = 44100;
constexpr int OutputChannels = 2;
constexpr int ChunkSize = 1024;
constexpr int InitialVoices = 8;
// A bound on channels, so that a caller that never stops its loops cannot grow the mixer forever.
constexpr int MaxVoices = 256;

// SDL2_mixer and its decoders and synthesisers (FluidSynth, JACK, ModPlug...) are opened with
// the first sound device, so that a run without one does not load them at start-up.
struct MixerApi {
  SharedLibrary library;
  std::string error;  // why it could not be opened; empty when it was
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_SetPanning) SetPanning = nullptr;
};

// Opened once; every pointer is set when `error` is empty.
const MixerApi& Mix() {
  // Kept open for the rest of the process: its own exit handlers and threads may still run
  // after this object would have been destroyed.
  static MixerApi& api = *new MixerApi;
  static const bool loaded = [](MixerApi& m) {
    if (!m.library.Open({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, m.error)) return false;
    m.library.Bind(m.error, std::pair{&m.OpenAudio, "Mix_OpenAudio"},
                   std::pair{&m.CloseAudio, "Mix_CloseAudio"}, std::pair{&m.QuerySpec, "Mix_QuerySpec"},
                   std::pair{&m.AllocateChannels, "Mix_AllocateChannels"},
                   std::pair{&m.LoadWAV_RW, "Mix_LoadWAV_RW"}, std::pair{&m.FreeChunk, "Mix_FreeChunk"},
                   std::pair{&m.PlayChannelTimed, "Mix_PlayChannelTimed"},
                   std::pair{&m.HaltChannel, "Mix_HaltChannel"}, std::pair{&m.Pause, "Mix_Pause"},
                   std::pair{&m.Resume, "Mix_Resume"}, std::pair{&m.Playing, "Mix_Playing"},
                   std::pair{&m.Volume, "Mix_Volume"}, std::pair{&m.SetPanning, "Mix_SetPanning"});
    return m.error.empty();
  }(api);
  (void)loaded;
  return api;
}

// SDL's audio device is one per process; so is this output.
bool g_open = false;

int MixerVolume(float volume) {
  if (!(volume > 0.0f)) return 0;
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

class MixerAudioOutput final : public AudioOutput {
 public:
  MixerAudioOutput() {
    g_open = true;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix().QuerySpec(&frequency, &format, &channels) != 0) {
      m_bytesPerSecond = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    }
    m_channelCount = Mix().AllocateChannels(InitialVoices);
    m_channelVoice.assign(static_cast<std::size_t>(m_channelCount), 0);
  }

  ~MixerAudioOutput() override {
    Mix().HaltChannel(-1);
    for (auto& entry : m_clips) Mix().FreeChunk(entry.second.chunk);
    m_clips.clear();
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
  }

  MixerAudioOutput(const MixerAudioOutput&) = delete;
  MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

  std::string_view BackendName() const override { return "device"; }

  LoadClipResult LoadClip(std::string_view name, std::string_view bytes) override {
    LoadClipResult result;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
      result.error = "audio clip '" + std::string(name) + "' is empty or too large";
      return result;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = source != nullptr ? Mix().LoadWAV_RW(source, 1) : nullptr;
    if (chunk == nullptr) {
      result.error = "audio clip '" + std::string(name) + "' cannot be decoded: " + Mix_GetError();
      return result;
    }
    const ClipHandle handle = m_nextClip++;
    m_clips.emplace(handle, Clip{std::string(name), chunk});
    result.clip = handle;
    return result;
  }

  void UnloadClip(ClipHandle clip) override {
    const auto it = m_clips.find(clip);
    if (it == m_clips.end()) return;
    std::vector<VoiceId> playing;
    for (const auto& [voice, slot] : m_voices) {
      if (slot.clip == clip) playing.push_back(voice);
    }
    for (VoiceId voice : playing) Stop(voice);
    Mix().FreeChunk(it->second.chunk);
    m_clips.erase(it);
  }

  std::optional<float> ClipLength(ClipHandle clip) const override {
    const auto it = m_clips.find(clip);
    if (it == m_clips.end() || m_bytesPerSecond <= 0.0) return std::nullopt;
    return static_cast<float>(it->second.chunk->alen / m_bytesPerSecond);
  }

  VoiceId Play(ClipHandle clip, const VoiceOptions& options) override {
    const auto it = m_clips.find(clip);
    if (it == m_clips.end()) {
      Log::Error("audio: cannot play an unknown clip (" + std::to_string(clip) + ")");
      return 0;
    }
    const int channel = FreeChannel();
    if (channel < 0) {
      Log::Error("audio: no voice is free for '" + it->second.name + "' (" + std::to_string(MaxVoices) +
                 " are playing)");
      return 0;
    }
    ReleaseChannel(channel);
    Mix().Volume(channel, MixerVolume(options.volume));
    const float pan = std::clamp(options.pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(pan > 0.0f ? 255.0f * (1.0f - pan) : 255.0f);
    const auto right = static_cast<Uint8>(pan < 0.0f ? 255.0f * (1.0f + pan) : 255.0f);
    // Also resets a pan left on the channel by an earlier voice (255, 255 removes the effect).
    Mix().SetPanning(channel, left, right);
    if (Mix().PlayChannelTimed(channel, it->second.chunk, options.loop ? -1 : 0, -1) < 0) {
      Log::Error("audio: cannot play '" + it->second.name + "': " + Mix_GetError());
      return 0;
    }
    const VoiceId voice = m_nextVoice++;
    m_voices.emplace(voice, Slot{channel, clip});
    m_channelVoice[static_cast<std::size_t>(channel)] = voice;
    return voice;
  }

  void SetVolume(VoiceId voice, float volume) override {
    if (const int channel = LiveChannel(voice); channel >= 0) Mix().Volume(channel, MixerVolume(volume));
  }

  void Pause(VoiceId voice) override {
    if (const int channel = LiveChannel(voice); channel >= 0) Mix().Pause(channel);
  }

  void Resume(VoiceId voice) override {
    if (const int channel = LiveChannel(voice); channel >= 0) Mix().Resume(channel);
  }

  void Stop(VoiceId voice) override {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end()) return;
    const int channel = it->second.channel;
    Mix().HaltChannel(channel);
    m_channelVoice[static_cast<std::size_t>(channel)] = 0;
    m_voices.erase(it);
  }

  bool IsPlaying(VoiceId voice) const override { return LiveChannel(voice) >= 0; }

  void Update(float /*seconds*/) override {
    for (auto it = m_voices.begin(); it != m_voices.end();) {
      if (Mix().Playing(it->second.channel) == 0) {
        m_channelVoice[static_cast<std::size_t>(it->second.channel)] = 0;
        it = m_voices.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Clip {
    std::string name;
    Mix_Chunk* chunk = nullptr;
  };
  struct Slot {
    int channel = -1;
    ClipHandle clip = 0;
  };

  // The voice's channel while its sound has not ended, else -1.
  int LiveChannel(VoiceId voice) const {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end() || Mix().Playing(it->second.channel) == 0) return -1;
    return it->second.channel;
  }

  // A channel with nothing on it; the mixer grows (doubling, up to MaxVoices) when all are busy.
  int FreeChannel() {
    for (int channel = 0; channel < m_channelCount; ++channel) {
      if (Mix().Playing(channel) == 0) return channel;
    }
    if (m_channelCount >= MaxVoices) return -1;
    const int first = m_channelCount;
    m_channelCount = Mix().AllocateChannels(std::min(m_channelCount * 2, MaxVoices));
    m_channelVoice.resize(static_cast<std::size_t>(m_channelCount), 0);
    return m_channelCount > first ? first : -1;
  }

  // Forgets the voice that ended on `channel`, before the channel is lent again.
  void ReleaseChannel(int channel) {
    VoiceId& owner = m_channelVoice[static_cast<std::size_t>(channel)];
    if (owner != 0) m_voices.erase(owner);
    owner = 0;
  }

  std::unordered_map<ClipHandle, Clip> m_clips;
  std::unordered_map<VoiceId, Slot> m_voices;
  std::vector<VoiceId> m_channelVoice;  // channel -> the voice lent it, 0 for none
  int m_channelCount = 0;
  double m_bytesPerSecond = 0.0;
  ClipHandle m_nextClip = 1;
  VoiceId m_nextVoice = 1;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenMixerAudioOutput(std::string& error) {
  if (g_open) {
    error = "the audio device is already in use by another output";
    return nullptr;
  }
  if (!Mix().error.empty()) {
    error = "audio device: " + Mix().error;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("audio subsystem: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix().OpenAudio(Frequency, MIX_DEFAULT_FORMAT, OutputChannels, ChunkSize) != 0) {
    error = std::string("audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerAudioOutput>();
}

}  // namespace engine
