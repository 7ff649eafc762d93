#include "engine/audio/SilentAudioOutput.h"

#include <algorithm>

#include "engine/audio/ClipInfo.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

float ClampVolume(float volume) {
  if (!(volume > 0.0f)) return 0.0f;  // NaN too
  return std::min(volume, 1.0f);
}

}  // namespace

LoadClipResult SilentAudioOutput::LoadClip(std::string_view name, std::string_view bytes) {
  LoadClipResult result;
  if (bytes.empty()) {
    result.error = "audio clip '" + std::string(name) + "' is empty";
    return result;
  }
  const ClipHandle handle = m_nextClip++;
  m_clips.emplace(handle, Clip{std::string(name), ReadClipLength(bytes)});
  result.clip = handle;
  return result;
}

void SilentAudioOutput::UnloadClip(ClipHandle clip) {
  if (m_clips.find(clip) == m_clips.end()) return;
  std::vector<VoiceId> playing;
  for (const auto& [id, voice] : m_voices) {
    if (voice.clip == clip) playing.push_back(id);
  }
  std::sort(playing.begin(), playing.end());
  for (VoiceId id : playing) End(id, AudioRecordKind::Stop);
  m_clips.erase(clip);
}

std::optional<float> SilentAudioOutput::ClipLength(ClipHandle clip) const {
  const auto it = m_clips.find(clip);
  if (it == m_clips.end()) return std::nullopt;
  return it->second.length;
}

VoiceId SilentAudioOutput::Play(ClipHandle clip, const VoiceOptions& options) {
  const auto it = m_clips.find(clip);
  if (it == m_clips.end()) {
    Log::Error("audio: cannot play an unknown clip (" + std::to_string(clip) + ")");
    return 0;
  }
  const VoiceId id = m_nextVoice++;
  Voice voice;
  voice.clip = clip;
  voice.options = options;
  voice.options.volume = ClampVolume(options.volume);
  m_voices.emplace(id, voice);
  Record(AudioRecord{AudioRecordKind::Play, id, it->second.name, voice.options.volume, options.loop,
                     options.pitch, options.pan});
  return id;
}

void SilentAudioOutput::SetVolume(VoiceId voice, float volume) {
  const auto it = m_voices.find(voice);
  if (it == m_voices.end()) return;
  it->second.options.volume = ClampVolume(volume);
  AudioRecord record;
  record.kind = AudioRecordKind::Volume;
  record.voice = voice;
  record.clipName = m_clips[it->second.clip].name;
  record.volume = it->second.options.volume;
  Record(std::move(record));
}

void SilentAudioOutput::Pause(VoiceId voice) {
  const auto it = m_voices.find(voice);
  if (it == m_voices.end() || it->second.paused) return;
  it->second.paused = true;
  Record(AudioRecord{AudioRecordKind::Pause, voice, m_clips[it->second.clip].name, 0.0f, false, 1.0f, 0.0f});
}

void SilentAudioOutput::Resume(VoiceId voice) {
  const auto it = m_voices.find(voice);
  if (it == m_voices.end() || !it->second.paused) return;
  it->second.paused = false;
  Record(AudioRecord{AudioRecordKind::Resume, voice, m_clips[it->second.clip].name, 0.0f, false, 1.0f, 0.0f});
}

void SilentAudioOutput::Stop(VoiceId voice) {
  if (m_voices.find(voice) == m_voices.end()) return;
  End(voice, AudioRecordKind::Stop);
}

bool SilentAudioOutput::IsPlaying(VoiceId voice) const {
  return m_voices.find(voice) != m_voices.end();
}

void SilentAudioOutput::Update(float seconds) {
  if (!(seconds > 0.0f)) return;
  std::vector<VoiceId> ended;
  for (auto& [id, voice] : m_voices) {
    if (voice.paused) continue;
    voice.position += seconds;
    if (voice.options.loop) continue;
    const float length = m_clips[voice.clip].length.value_or(DefaultClipSeconds);
    if (voice.position >= length) ended.push_back(id);
  }
  // Voices that end in the same update are recorded in the order they started.
  std::sort(ended.begin(), ended.end());
  for (VoiceId id : ended) End(id, AudioRecordKind::End);
}

std::vector<AudioRecord> SilentAudioOutput::RecordsOf(AudioRecordKind kind) const {
  std::vector<AudioRecord> out;
  for (const AudioRecord& record : m_records) {
    if (record.kind == kind) out.push_back(record);
  }
  return out;
}

std::vector<VoiceId> SilentAudioOutput::Voices() const {
  std::vector<VoiceId> out;
  out.reserve(m_voices.size());
  for (const auto& entry : m_voices) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> SilentAudioOutput::VoiceClip(VoiceId voice) const {
  const auto it = m_voices.find(voice);
  if (it == m_voices.end()) return std::nullopt;
  return m_clips.at(it->second.clip).name;
}

std::optional<float> SilentAudioOutput::VoiceVolume(VoiceId voice) const {
  const auto it = m_voices.find(voice);
  if (it == m_voices.end()) return std::nullopt;
  return it->second.options.volume;
}

std::optional<float> SilentAudioOutput::VoicePosition(VoiceId voice) const {
  const auto it = m_voices.find(voice);
  if (it == m_voices.end()) return std::nullopt;
  return it->second.position;
}

bool SilentAudioOutput::IsPaused(VoiceId voice) const {
  const auto it = m_voices.find(voice);
  return it != m_voices.end() && it->second.paused;
}

void SilentAudioOutput::Record(AudioRecord record) {
  if (m_records.size() >= RecordLimit) m_records.pop_front();
  m_records.push_back(std::move(record));
}

void SilentAudioOutput::End(VoiceId voice, AudioRecordKind kind) {
  const auto it = m_voices.find(voice);
  AudioRecord record;
  record.kind = kind;
  record.voice = voice;
  record.clipName = m_clips[it->second.clip].name;
  record.volume = it->second.options.volume;
  m_voices.erase(it);
  Record(std::move(record));
}

}  // namespace engine
