#pragma once

#include "appfw/base/ReferencePool.h"

namespace appfw {

// How one sound plays. Take one from Create, change the fields you need and hand it to
// SoundComponent::PlaySound, which reads it and gives it back to the pool; do not touch it after.
class PlaySoundParams final : public IReference {
 public:
  // Seconds into the clip to start from. The outputs always start at the beginning; kept so that
  // callers can say what they mean.
  float Time = 0.0f;
  // Silenced inside its group whatever the group's own mute flag.
  bool MuteInSoundGroup = false;
  bool Loop = false;
  // Among the sounds of a group: a sound may take the agent of one with a lower priority.
  int Priority = 0;
  // 0..1, multiplied with the group's volume.
  float VolumeInSoundGroup = 1.0f;
  // Seconds of a linear rise from silence; 0 starts at full volume.
  float FadeInSeconds = 0.0f;
  // Playback rate factor, for outputs that can change it.
  float Pitch = 1.0f;
  // -1 left .. 1 right.
  float PanStereo = 0.0f;
  // 3D placement (0 is flat stereo, what every sound of the game uses), the distance at which a
  // placed sound is quietest, and its pitch shift with speed. Sounds play flat for now.
  float SpatialBlend = 0.0f;
  float MaxDistance = 100.0f;
  float DopplerLevel = 1.0f;

  // Defaults as above, from the reference pool.
  static PlaySoundParams* Create() {
    auto* params = ReferencePool::Acquire<PlaySoundParams>();
    params->m_fromPool = true;
    return params;
  }

  // Back to the defaults.
  void Clear() override { *this = PlaySoundParams(); }

  // True for instances from Create: PlaySound returns those to the pool.
  bool FromPool() const { return m_fromPool; }

 private:
  bool m_fromPool = false;
};

}  // namespace appfw
