/*
 * Opens the device backend only when asked for it; failure falls through to the silent one, so the
 * caller gets an output either way.
 */
#include "engine/audio/AudioOutput.h"

#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioOutput> CreateAudioOutput(AudioOutputKind kind) {
  if (kind == AudioOutputKind::Device) {
    std::string error;
    if (std::unique_ptr<AudioOutput> device = OpenMixerAudioOutput(error)) return device;
    Log::Warning("audio: no audio device could be opened (" + error + "); the game runs on without sound");
  }
  return std::make_unique<SilentAudioOutput>();
}

}  // namespace engine
