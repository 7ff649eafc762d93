#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "appfw/sound/SoundAgent.h"

namespace engine {
class AudioOutput;
}

namespace appfw {

// A named set of sound agents ("Music", "Sound", "UISound") sharing a mute flag and a volume.
// The sound component owns the groups; a group changes the volumes of its playing sounds at once
// when its flag or volume changes.
class SoundGroup {
 public:
  SoundGroup(std::string name, std::size_t agentCount);

  const std::string& Name() const { return m_name; }

  // When true, a new sound of the same priority fails instead of replacing a playing one.
  bool AvoidBeingReplacedBySamePriority() const { return m_avoidBeingReplacedBySamePriority; }
  void SetAvoidBeingReplacedBySamePriority(bool avoid) { m_avoidBeingReplacedBySamePriority = avoid; }

  bool Mute() const { return m_mute; }
  void SetMute(bool mute);
  // 0..1; other values are clamped (and NaN taken as 0).
  float Volume() const { return m_volume; }
  void SetVolume(float volume);

  std::size_t SoundAgentCount() const { return m_agents.size(); }
  const std::vector<SoundAgent>& Agents() const { return m_agents; }
  // Playing (or paused) sounds in the group.
  std::size_t PlayingCount() const;

  // What `agent` sounds at: 0 when the group is muted or the sound is muted in the group, else
  // group volume × volume in group × fade.
  float EffectiveVolume(const SoundAgent& agent) const;

 private:
  friend class SoundComponent;
  // Sends the changed volumes of the busy agents to the output.
  void ApplyVolumes();
  void ApplyVolume(SoundAgent& agent);

  std::string m_name;
  bool m_avoidBeingReplacedBySamePriority = false;
  bool m_mute = false;
  float m_volume = 1.0f;
  std::vector<SoundAgent> m_agents;
  engine::AudioOutput* m_output = nullptr;  // the sound component's; null while it has none
};

}  // namespace appfw
