#pragma once

// One sound slot of a group: idle, or holding the sound that plays on one voice of the output.

#include <cstdint>
#include <string>

#include "appfw/base/UserData.h"
#include "engine/audio/AudioOutput.h"

namespace appfw {

class Entity;

struct SoundAgent {
  int serialId = 0;  // 0 while idle
  std::string assetName;
  engine::VoiceId voice = 0;
  int priority = 0;
  bool muteInSoundGroup = false;
  float volumeInSoundGroup = 1.0f;
  bool loop = false;
  bool paused = false;
  std::uint64_t startOrder = 0;     // which of two equal sounds started first
  Entity* bindingEntity = nullptr;  // only referred to; the entity service owns it
  UserData userData;

  // The fade factor (0..1) and the linear ramp it is on, in unscaled seconds.
  float fade = 1.0f;
  bool fading = false;
  float fadeFrom = 1.0f;
  float fadeTo = 1.0f;
  float fadeSeconds = 0.0f;
  float fadeElapsed = 0.0f;
  bool stopWhenFaded = false;  // a fade-out: the sound ends when the ramp does

  float appliedVolume = -1.0f;  // the volume the output has now; -1 before the first

  bool Busy() const { return serialId != 0; }
};

}  // namespace appfw
