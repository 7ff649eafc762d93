/*
 * Does its whole work on enter and leaves at the next update, so nothing here waits for an answer.
 * Settings are read through two small helpers that supply a default, then applied to the engine's
 * quality level and to each sound group. The object keeps no state of its own; the components are
 * reached through GameEntry each time.
 */
#include "boot/ProcedureLaunch.h"

#include "appfw/base/FrameworkLog.h"
#include "appfw/setting/SettingComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "appfw/sound/SoundGroup.h"
#include "boot/ProcedureSplash.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Quality.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"

namespace Brindle {

namespace {

constexpr const char* FirstStartKey = "first_start";

// The fallback is returned when there is no setting component, and is otherwise handed to GetBool
// as its default.
bool StoredBool(const char* key, bool fallback) {
  const appfw::SettingComponent* setting = GameEntry::Setting();
  return setting != nullptr ? setting->GetBool(key, fallback) : fallback;
}

float StoredFloat(const char* key, float fallback) {
  const appfw::SettingComponent* setting = GameEntry::Setting();
  return setting != nullptr ? setting->GetFloat(key, fallback) : fallback;
}

// The group's mute flag and volume through the sound helpers, which also keep them in the
// settings store (so that after the first launch every key exists).
void ApplySoundGroup(const char* groupName, const char* mutedKey, const char* volumeKey,
                     float defaultVolume) {
  appfw::SoundComponent* sound = GameEntry::Sound();
  // A stored choice is read before it is applied, so it survives each launch. With nothing stored,
  // the "Music" group comes out unmuted at volume 0.3.
  SoundExtension::Mute(sound, groupName, StoredBool(mutedKey, false));
  SoundExtension::SetVolume(sound, groupName, StoredFloat(volumeKey, defaultVolume));
}

}  // namespace

void ProcedureLaunch::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  engine::Log::SetPrinting(true);
  // Written only when the key is absent, so a value that has been changed since the first launch
  // is not put back to 1.
  if (!engine::Preferences::HasKey(FirstStartKey)) engine::Preferences::SetInt(FirstStartKey, 1);
  if (BuiltinDataComponent* builtin = GameEntry::BuiltinData()) {
    // This must run before ProcedureCheckVersion, which takes its request address and the update
    // key from the build information.
    builtin->InitBuildInfo();
  } else {
    appfw::FrameworkLog::Warning("Built-in data component is missing; the build information is not read.");
  }
  InitQualitySettings();
  InitSoundSettings();
}

void ProcedureLaunch::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  ChangeState<ProcedureSplash>(owner);
}

void ProcedureLaunch::InitQualitySettings() {
  const appfw::SettingComponent* setting = GameEntry::Setting();
  const int level = setting != nullptr ? setting->GetInt(Constant::Setting::QualityLevel, DefaultQualityLevel)
                                       : DefaultQualityLevel;
  engine::Quality::SetQualityLevel(level, true);
  appfw::FrameworkLog::Info("Init quality settings complete.");
}

void ProcedureLaunch::InitSoundSettings() {
  // The music group's flag is set directly first, so the music is right even when the helper
  // cannot reach the settings store.
  if (appfw::SoundComponent* sound = GameEntry::Sound()) {
    // Either the component or the group may be missing; then this step is passed over and the call
    // to ApplySoundGroup below still follows.
    if (appfw::SoundGroup* music = sound->GetSoundGroup("Music"))
      music->SetMute(StoredBool(Constant::Setting::MusicMuted, false));
  }
  // The calls do not depend on one another, since each has its own group and its own pair of keys.
  ApplySoundGroup("Music", Constant::Setting::MusicMuted, Constant::Setting::MusicVolume, DefaultMusicVolume);
  ApplySoundGroup("Sound", Constant::Setting::SoundMuted, Constant::Setting::SoundVolume, DefaultSoundVolume);
  ApplySoundGroup("UISound", Constant::Setting::UISoundMuted, Constant::Setting::UISoundVolume,
                  DefaultUISoundVolume);
  appfw::FrameworkLog::Info("Init sound settings complete.");
}

}  // namespace Brindle
