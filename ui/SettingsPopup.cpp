/*
 * Shows three switches and turns over the setting behind the one pressed. No copy of a setting is
 * kept here: the queries read the sound groups and the settings asset, and a toggle derives the
 * new value from its query, writes it and calls Refresh(), which reads the state back into the
 * switches. OnInit binds the presses, and OnOpen refreshes so that changes made while the popup
 * was closed show up.
 */
#include "ui/SettingsPopup.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "framework/GlobalSettings.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"
#include "ui/SettingToggle.h"

namespace Brindle {
namespace {

// Stored in the negative: true means vibration is off, so readers and writers here have to invert
// it.
constexpr std::string_view VibrateOffKey = "unable_vibrate";

}  // namespace

SettingsPopup::SettingsPopup() = default;
SettingsPopup::~SettingsPopup() = default;

void SettingsPopup::Reflect(engine::FieldVisitor& v) {
  UiForm::Reflect(v);
  engine::Field(v, "m_musicToggle", m_musicToggle);
  engine::Field(v, "m_soundToggle", m_soundToggle);
  engine::Field(v, "m_vibrateToggle", m_vibrateToggle);
  engine::Field(v, "m_btnMusic", m_btnMusic);
  engine::Field(v, "m_btnSound", m_btnSound);
  engine::Field(v, "m_btnVibrate", m_btnVibrate);
  engine::Field(v, "m_btnClose", m_btnClose);
}

void SettingsPopup::OnInit(const appfw::UserData& userData) {
  UiForm::OnInit(userData);
  BindPress(m_btnMusic, "music (m_btnMusic)", &SettingsPopup::ToggleMusic);
  BindPress(m_btnSound, "sound (m_btnSound)", &SettingsPopup::ToggleSound);
  BindPress(m_btnVibrate, "vibration (m_btnVibrate)", &SettingsPopup::ToggleVibration);
  // Close() is overloaded; the close button fades out as every form does.
  if (engine::Button* close = m_btnClose.Get()) {
    close->OnClick().AddListener([self = engine::Handle<SettingsPopup>(this)] {
      if (SettingsPopup* popup = self.Get()) {
        popup->PlayUISound("click");
        popup->Close();
      }
    });
  } else {
    engine::Log::Error("SettingsPopup: the form " + Owner().Name() + " has no close button (m_btnClose)");
  }
}

// Shared by the three switches, which differ only in the member function run on a press. A missing
// button is logged and skipped, so the other switches still get bound.
void SettingsPopup::BindPress(const engine::Handle<engine::Button>& handle, std::string_view name,
                              void (SettingsPopup::*action)()) {
  engine::Button* button = handle.Get();
  if (button == nullptr) {
    engine::Log::Error("SettingsPopup: the form " + Owner().Name() + " has no " + std::string(name) +
                       " switch; that setting cannot be changed here");
    return;
  }
  button->OnClick().AddListener([self = engine::Handle<SettingsPopup>(this), action] {
    if (SettingsPopup* popup = self.Get()) {
      (popup->*action)();
      // Played after the action, so the click already falls under the new sound setting.
      popup->PlayUISound("click");
    }
  });
}

void SettingsPopup::OnOpen(const appfw::UserData& userData) {
  UiForm::OnOpen(userData);
  Refresh();
}

bool SettingsPopup::MusicOn() {
  return !SoundExtension::IsMuted(GameEntry::Sound(), "Music");
}

bool SettingsPopup::SoundOn() {
  return !SoundExtension::IsMuted(GameEntry::Sound(), "Sound");
}

bool SettingsPopup::VibrationOn() {
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  // Without a settings asset vibration counts as on.
  return !settings || !settings->Game().GetBool(VibrateOffKey);
}

void SettingsPopup::ToggleMusic() {
  // The current "on" state serves as the new mute flag: music that is on gets muted, muted music
  // gets unmuted.
  SoundExtension::Mute(GameEntry::Sound(), "Music", MusicOn());
  Refresh();
}

void SettingsPopup::ToggleSound() {
  // Read once, before either group changes. Asking SoundOn() again after muting "Sound" would
  // return false and leave "UISound" unmuted, so the two groups would drift apart.
  const bool mute = SoundOn();
  SoundExtension::Mute(GameEntry::Sound(), "Sound", mute);
  SoundExtension::Mute(GameEntry::Sound(), "UISound", mute);
  Refresh();
}

void SettingsPopup::ToggleVibration() {
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  if (!settings) {
    engine::Log::Error("SettingsPopup: no settings asset; the vibration setting cannot be changed");
    return;
  }
  // Vibration being on becomes the stored "off" flag: on writes true, off writes false.
  const bool turnOff = VibrationOn();
  try {
    settings->Game().SetBool(VibrateOffKey, turnOff);
  } catch (const std::exception& error) {
    // The choice holds for this session; the next store that succeeds saves it too.
    engine::Log::Error("SettingsPopup: the vibration setting could not be saved to " +
                       TovikFrameWork::GlobalSettings::FilePath().string() + ": " + error.what());
  }
  // Also reached after a failed save, so the switch shows the value the settings now hold.
  Refresh();
}

void SettingsPopup::Refresh() {
  if (SettingToggle* toggle = m_musicToggle.Get()) toggle->SetOn(MusicOn());
  if (SettingToggle* toggle = m_soundToggle.Get()) toggle->SetOn(SoundOn());
  if (SettingToggle* toggle = m_vibrateToggle.Get()) toggle->SetOn(VibrationOn());
}

}  // namespace Brindle
