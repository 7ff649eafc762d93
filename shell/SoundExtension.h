#pragma once

// The game's way to play music, game sounds and UI sounds in the groups "Music", "Sound" and
// "UISound", to keep the one current music track, and to read and change a group's mute flag and
// volume, every change stored in the settings store at once. Every operation takes the sound
// service first; a null service is logged as a warning and the operation does nothing.

#include <optional>
#include <span>
#include <string_view>

#include "appfw/base/UserData.h"

namespace appfw {
class Entity;
class SoundComponent;
}  // namespace appfw

namespace Brindle {

class SoundExtension {
 public:
  // Seconds over which a new music track fades in and the previous one fades out.
  static constexpr float FadeVolumeDuration = 1.0f;

  // The serial id of the music track started last; empty at start and after StopMusic.
  inline static std::optional<int> s_MusicSerialId;

  // Stops the current track (fading out), then plays "Music/{name}.mp3" in "Music", looping and
  // fading in; remembers and returns its serial id.
  static std::optional<int> PlayMusic(appfw::SoundComponent* sound, std::string_view musicAssetName,
                                      appfw::UserData userData = {});
  // Fades out and forgets the current track; nothing when there is none.
  static void StopMusic(appfw::SoundComponent* sound);
  // Plays "Sounds/{name}.mp3" in "Sound", bound to `bindingEntity` when given (only referred to).
  static std::optional<int> PlaySound(appfw::SoundComponent* sound, std::string_view soundAssetName,
                                      bool loop = false, appfw::Entity* bindingEntity = nullptr,
                                      appfw::UserData userData = {});
  // Loads "Sounds/{name}.mp3" for each name ahead of its first play.
  static void PreloadSounds(appfw::SoundComponent* sound, std::span<const std::string_view> soundAssetNames);
  // Plays "UISounds/{name}.wav" in "UISound".
  static std::optional<int> PlayUISound(appfw::SoundComponent* sound, std::string_view soundAssetName,
                                        appfw::UserData userData = {});

  // The group's mute flag; true (with a warning) for an empty or unknown group name.
  static bool IsMuted(appfw::SoundComponent* sound, std::string_view soundGroupName);
  // Sets the group's mute flag and stores it as "Setting.{group}Muted", saving the store.
  static void Mute(appfw::SoundComponent* sound, std::string_view soundGroupName, bool mute);
  // The group's volume (0..1); 0 (with a warning) for an empty or unknown group name.
  static float GetVolume(appfw::SoundComponent* sound, std::string_view soundGroupName);
  // Sets the group's volume and stores it as "Setting.{group}Volume", saving the store.
  static void SetVolume(appfw::SoundComponent* sound, std::string_view soundGroupName, float volume);
};

}  // namespace Brindle
