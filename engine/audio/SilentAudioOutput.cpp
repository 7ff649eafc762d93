/*
 * Simulates playback without sound: voices are list entries whose positions advance with the
 * seconds given to Update, and what happens to them is written to a bounded record list. Loading
 * keeps only a clip's name and its length from the headers. A voice stays listed, playing or
 * paused, until it is stopped, its clip is unloaded or Update finds it past its length; the first
 * two leave a Stop record, the last an End record. The list stays sorted by voice id, which the
 * lookups depend on.
 */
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

// Room for the voices that play at once; more only grow the lists.
constexpr std::size_t ExpectedVoices = 64;

}  // namespace

SilentAudioOutput::SilentAudioOutput() {
  m_voices.reserve(ExpectedVoices);
  m_ended.reserve(ExpectedVoices);
}

LoadClipResult SilentAudioOutput::LoadClip(std::string_view name, std::string_view bytes) {
  LoadClipResult result;
  if (bytes.empty()) {
    result.error = "audio clip '" + std::string(name) + "' is empty";
    return result;
  }
  const ClipHandle handle = m_nextClip++;
  // The clip's name views the entry in m_names, because the caller's buffer may go after this
  // call. UnloadClip leaves that entry in place.
  const std::string_view kept = *m_names.emplace(name).first;
  // Bytes whose length cannot be read still make a clip; Update then falls back on
  // DefaultClipSeconds.
  m_clips.emplace(handle, Clip{kept, ReadClipLength(bytes)});
  result.clip = handle;
  return result;
}

void SilentAudioOutput::UnloadClip(ClipHandle clip) {
  if (m_clips.find(clip) == m_clips.end()) return;
  // The ids are gathered first because End erases from m_voices, which would upset a loop still
  // running over it.
  std::vector<VoiceId> playing;
  for (const auto& [id, voice] : m_voices) {
    if (voice.clip == clip) playing.push_back(id);
  }
  for (VoiceId id : playing) End(id, AudioRecordKind::Stop);
  // The clip must go last, since End looks up its name for the record.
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
  // Appending keeps the list sorted, as each new id is higher than those before it.
  m_voices.emplace_back(id, voice);
  Record(AudioRecord{AudioRecordKind::Play, id, it->second.name, voice.options.volume, options.loop,
                     options.pitch, options.pan});
  return id;
}

SilentAudioOutput::Voices_::iterator SilentAudioOutput::FindVoice(VoiceId voice) {
  // Ids rise in start order, so the list is sorted by them.
  const auto it = std::lower_bound(m_voices.begin(), m_voices.end(), voice,
                                   [](const auto& entry, VoiceId id) { return entry.first < id; });
  // The search stops at the first id not below the wanted one, so it must be compared: with voices
  // 2, 5 and 7, looking for 4 lands on 5 and counts as not found.
  return it != m_voices.end() && it->first == voice ? it : m_voices.end();
}

SilentAudioOutput::Voices_::const_iterator SilentAudioOutput::FindVoice(VoiceId voice) const {
  // Shares the search above, which changes nothing, so casting const away has no effect on the
  // object.
  return const_cast<SilentAudioOutput*>(this)->FindVoice(voice);
}

void SilentAudioOutput::SetVolume(VoiceId voice, float volume) {
  const auto it = FindVoice(voice);
  if (it == m_voices.end()) return;
  it->second.options.volume = ClampVolume(volume);
  AudioRecord record;
  record.kind = AudioRecordKind::Volume;
  record.voice = voice;
  // A listed voice's clip is still loaded, because UnloadClip ends its voices first; this lookup
  // therefore does not insert an empty clip.
  record.clipName = m_clips[it->second.clip].name;
  record.volume = it->second.options.volume;
  Record(record);
}

void SilentAudioOutput::Pause(VoiceId voice) {
  const auto it = FindVoice(voice);
  if (it == m_voices.end() || it->second.paused) return;
  it->second.paused = true;
  // The volume, loop, pitch and pan here are fixed fillers, not the voice's own settings. Pausing
  // a paused voice returns earlier and leaves no record.
  Record(AudioRecord{AudioRecordKind::Pause, voice, m_clips[it->second.clip].name, 0.0f, false, 1.0f, 0.0f});
}

void SilentAudioOutput::Resume(VoiceId voice) {
  const auto it = FindVoice(voice);
  if (it == m_voices.end() || !it->second.paused) return;
  it->second.paused = false;
  Record(AudioRecord{AudioRecordKind::Resume, voice, m_clips[it->second.clip].name, 0.0f, false, 1.0f, 0.0f});
}

void SilentAudioOutput::Stop(VoiceId voice) {
  if (FindVoice(voice) == m_voices.end()) return;
  End(voice, AudioRecordKind::Stop);
}

// Paused voices count as playing too, since they stay in the list.
bool SilentAudioOutput::IsPlaying(VoiceId voice) const {
  return FindVoice(voice) != m_voices.end();
}

void SilentAudioOutput::Update(float seconds) {
  // Zero, negative and NaN times leave every voice where it is.
  if (!(seconds > 0.0f)) return;
  m_ended.clear();
  for (auto& [id, voice] : m_voices) {
    if (voice.paused) continue;
    // Pitch does not affect the rate, and a looping voice's position keeps growing past the clip's
    // length instead of wrapping.
    voice.position += seconds;
    if (voice.options.loop) continue;
    const float length = m_clips[voice.clip].length.value_or(DefaultClipSeconds);
    // A 1 second clip updated by 0.5 twice ends on the second call, as reaching the length is
    // enough.
    if (voice.position >= length) m_ended.push_back(id);
  }
  // Ending waits until the walk is over, because End erases from the list being walked.
  for (VoiceId id : m_ended) End(id, AudioRecordKind::End);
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
  return out;
}

std::optional<std::string> SilentAudioOutput::VoiceClip(VoiceId voice) const {
  const auto it = FindVoice(voice);
  if (it == m_voices.end()) return std::nullopt;
  return std::string(m_clips.at(it->second.clip).name);
}

std::optional<float> SilentAudioOutput::VoiceVolume(VoiceId voice) const {
  const auto it = FindVoice(voice);
  if (it == m_voices.end()) return std::nullopt;
  return it->second.options.volume;
}

std::optional<float> SilentAudioOutput::VoicePosition(VoiceId voice) const {
  const auto it = FindVoice(voice);
  if (it == m_voices.end()) return std::nullopt;
  return it->second.position;
}

bool SilentAudioOutput::IsPaused(VoiceId voice) const {
  const auto it = FindVoice(voice);
  return it != m_voices.end() && it->second.paused;
}

void SilentAudioOutput::Record(const AudioRecord& record) {
  // Reserves the full limit at the first record, so later ones do not reallocate.
  if (m_records.capacity() < RecordLimit) m_records.reserve(RecordLimit);
  // A full list drops its older half before the new record goes in; with a limit of 8, the ninth
  // record would leave five. Callers therefore see only recent history.
  if (m_records.size() >= RecordLimit)
    m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(RecordLimit / 2));
  m_records.push_back(record);
}

// The voice must be listed, as the lookup result is used unchecked; Stop tests this first, and the
// other callers pass ids taken from the list.
void SilentAudioOutput::End(VoiceId voice, AudioRecordKind kind) {
  const auto it = FindVoice(voice);
  AudioRecord record;
  record.kind = kind;
  record.voice = voice;
  record.clipName = m_clips[it->second.clip].name;
  record.volume = it->second.options.volume;
  // Erasing invalidates `it`, so the name and volume are read before this.
  m_voices.erase(it);
  Record(record);
}

}  // namespace engine
