/*
 * Works out what each busy agent should sound at and sends that to the audio output. Mute and
 * volume changes go through ApplyVolumes to ApplyVolume, which skips a value the voice already
 * has.
 */
#include "appfw/sound/SoundGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioOutput.h"

namespace appfw {

namespace {

float Clamp01(float value) {
  // Written as a negated test because every comparison with NaN is false.
  if (!(value > 0.0f)) return 0.0f;  // NaN too
  return std::min(value, 1.0f);
}

}  // namespace

SoundGroup::SoundGroup(std::string name, std::size_t agentCount)
    : m_name(std::move(name)), m_agents(agentCount) {}

void SoundGroup::SetMute(bool mute) {
  m_mute = mute;
  ApplyVolumes();
}

void SoundGroup::SetVolume(float volume) {
  m_volume = Clamp01(volume);
  ApplyVolumes();
}

std::size_t SoundGroup::PlayingCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_agents.begin(), m_agents.end(), [](const SoundAgent& agent) { return agent.Busy(); }));
}

float SoundGroup::EffectiveVolume(const SoundAgent& agent) const {
  if (m_mute || agent.muteInSoundGroup) return 0.0f;
  // Group volume 0.5, sound volume 0.8 and fade 0.5 give 0.2.
  return Clamp01(m_volume * agent.volumeInSoundGroup * agent.fade);
}

void SoundGroup::ApplyVolumes() {
  for (SoundAgent& agent : m_agents) {
    if (agent.Busy()) ApplyVolume(agent);
  }
}

void SoundGroup::ApplyVolume(SoundAgent& agent) {
  const float volume = EffectiveVolume(agent);
  // With no output or no voice, appliedVolume stays untouched, so a later call still sends the
  // volume.
  if (m_output == nullptr || agent.voice == 0 || volume == agent.appliedVolume) return;
  m_output->SetVolume(agent.voice, volume);
  agent.appliedVolume = volume;
}

}  // namespace appfw
