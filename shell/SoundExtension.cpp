/*
 * Turns a bare asset name into a play request: the name becomes an asset path, a group and load
 * priority are chosen, and new play parameters are filled in. The only state kept here is the
 * serial id of the current music track, which is how starting one track finds and stops the one
 * before it. Mute and volume changes reach the sound group first and the settings store second, so
 * they still take effect when no store is found.
 */
#include "shell/SoundExtension.h"

#include <string>

#include "appfw/setting/SettingComponent.h"
#include "appfw/sound/PlaySoundParams.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/core/Log.h"
#include "shell/AssetUtil.h"
#include "shell/Constant.h"

namespace Brindle {

namespace {

constexpr const char* MusicGroup = "Music";
constexpr const char* SoundGroupName = "Sound";
constexpr const char* UISoundGroup = "UISound";

// Each public operation passes through here before it touches the service, which the helpers below
// then use without a null check of their own.
bool HasService(const appfw::SoundComponent* sound) {
  if (sound == nullptr) engine::Log::Warning("Sound service is missing; the sound request is ignored.");
  return sound != nullptr;
}

// "Setting.{0}Muted" with the group name in place of {0}.
std::string SettingKey(std::string_view pattern, std::string_view groupName) {
  std::string key(pattern);
  const std::size_t at = key.find("{0}");
  // For "Setting.{0}Muted" and "Music" the match is at 8 and three characters are replaced, giving
  // "Setting.MusicMuted". Only the first placeholder is filled; a pattern without one is returned
  // unchanged, so all groups would then share one key.
  if (at != std::string::npos) key.replace(at, 3, groupName);
  return key;
}

// The group named `soundGroupName`, or null with the warning for an empty or unknown name.
appfw::SoundGroup* ValidGroup(appfw::SoundComponent* sound, std::string_view soundGroupName) {
  if (soundGroupName.empty()) {
    engine::Log::Warning("Sound group is invalid.");
    return nullptr;
  }
  appfw::SoundGroup* group = sound->GetSoundGroup(soundGroupName);
  if (group == nullptr) {
    engine::Log::Warning("Sound group '" + std::string(soundGroupName) + "' is invalid.");
  }
  return group;
}

// Looked up again for each change, so no pointer to the store is held between calls. On null the
// callers skip the storing step, and the group keeps its new value.
appfw::SettingComponent* Settings() {
  appfw::SettingComponent* setting = appfw::FrameworkRegistry::Get<appfw::SettingComponent>();
  if (setting == nullptr) engine::Log::Warning("Settings store is missing; the sound setting is not kept.");
  return setting;
}

// Parameters for a sound with no position in space, at full volume within its group. Each play
// asks for its own object and hands it to the service; nothing here keeps or releases it.
appfw::PlaySoundParams* FlatParams(bool loop, int priority) {
  appfw::PlaySoundParams* params = appfw::PlaySoundParams::Create();
  params->Loop = loop;
  params->Priority = priority;
  params->VolumeInSoundGroup = 1.0f;
  params->SpatialBlend = 0.0f;
  return params;
}

}  // namespace

std::optional<int> SoundExtension::PlayMusic(appfw::SoundComponent* sound, std::string_view musicAssetName,
                                             appfw::UserData userData) {
  if (!HasService(sound)) return std::nullopt;
  // This must come before the id is overwritten below: stopping works on the remembered id, so
  // afterwards it would stop the new track and leave the old one looping with its id lost.
  StopMusic(sound);
  appfw::PlaySoundParams* params = FlatParams(true, 64);
  params->FadeInSeconds = FadeVolumeDuration;
  s_MusicSerialId =
      sound->PlaySound(AssetUtil::GetMusicAsset(musicAssetName), MusicGroup,
                       Constant::AssetPriority::MusicAsset, params, nullptr, std::move(userData));
  return s_MusicSerialId;
}

void SoundExtension::StopMusic(appfw::SoundComponent* sound) {
  // Having no current track is normal and passes silently, unlike a missing service. In both cases
  // the remembered id is left as it was.
  if (!HasService(sound) || !s_MusicSerialId.has_value()) return;
  sound->StopSound(*s_MusicSerialId, FadeVolumeDuration);
  s_MusicSerialId.reset();
}

std::optional<int> SoundExtension::PlaySound(appfw::SoundComponent* sound, std::string_view soundAssetName,
                                             bool loop, appfw::Entity* bindingEntity,
                                             appfw::UserData userData) {
  if (!HasService(sound)) return std::nullopt;
  // The serial id is returned but not remembered here, so a caller that starts a looping sound has
  // to keep it to stop that sound later.
  return sound->PlaySound(AssetUtil::GetSoundAsset(soundAssetName), SoundGroupName,
                          Constant::AssetPriority::SoundAsset, FlatParams(loop, 0), bindingEntity,
                          std::move(userData));
}

void SoundExtension::PreloadSounds(appfw::SoundComponent* sound,
                                   std::span<const std::string_view> soundAssetNames) {
  if (!HasService(sound)) return;
  // Path and load priority are built just as in PlaySound, so a later play asks for the same asset
  // that was loaded here.
  for (std::string_view name : soundAssetNames)
    sound->PreloadSound(AssetUtil::GetSoundAsset(name), Constant::AssetPriority::SoundAsset);
}

std::optional<int> SoundExtension::PlayUISound(appfw::SoundComponent* sound, std::string_view soundAssetName,
                                               appfw::UserData userData) {
  if (!HasService(sound)) return std::nullopt;
  return sound->PlaySound(AssetUtil::GetUISoundAsset(soundAssetName), UISoundGroup,
                          Constant::AssetPriority::UISoundAsset, FlatParams(false, 0), nullptr,
                          std::move(userData));
}

bool SoundExtension::IsMuted(appfw::SoundComponent* sound, std::string_view soundGroupName) {
  // Without a service or a valid group the answer is muted, which agrees with the volume of 0 that
  // GetVolume reports in those cases.
  if (!HasService(sound)) return true;
  const appfw::SoundGroup* group = ValidGroup(sound, soundGroupName);
  return group == nullptr || group->Mute();
}

void SoundExtension::Mute(appfw::SoundComponent* sound, std::string_view soundGroupName, bool mute) {
  if (!HasService(sound)) return;
  appfw::SoundGroup* group = ValidGroup(sound, soundGroupName);
  if (group == nullptr) return;
  group->SetMute(mute);
  if (appfw::SettingComponent* setting = Settings()) {
    // The key is built from the same name that found the group, so an empty or unknown name never
    // creates an entry in the store.
    setting->SetBool(SettingKey(Constant::Setting::SoundGroupMuted, soundGroupName), mute);
    setting->Save();
  }
}

float SoundExtension::GetVolume(appfw::SoundComponent* sound, std::string_view soundGroupName) {
  if (!HasService(sound)) return 0.0f;
  const appfw::SoundGroup* group = ValidGroup(sound, soundGroupName);
  return group == nullptr ? 0.0f : group->Volume();
}

void SoundExtension::SetVolume(appfw::SoundComponent* sound, std::string_view soundGroupName, float volume) {
  if (!HasService(sound)) return;
  appfw::SoundGroup* group = ValidGroup(sound, soundGroupName);
  if (group == nullptr) return;
  group->SetVolume(volume);
  if (appfw::SettingComponent* setting = Settings()) {
    // What the group took (clamped, NaN as 0), so the store never holds a volume it cannot play.
    setting->SetFloat(SettingKey(Constant::Setting::SoundGroupVolume, soundGroupName), group->Volume());
    setting->Save();
  }
}

}  // namespace Brindle
