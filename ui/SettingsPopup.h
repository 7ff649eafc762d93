#pragma once

// The settings popup ("Settings/SettingsPopup" in the group "Default", opened from the start
// screen): switches for music, sound and vibration, and a close button. Music and sound mute the
// sound groups through the sound helpers, which store the choice under the keys the launch reads
// back ("Setting.MusicMuted", "Setting.SoundMuted", "Setting.UISoundMuted"); the sound switch
// covers the game's sounds and the UI's clicks. Vibration is the stored setting "unable_vibrate"
// that the native service's vibration honours. Every switch shows the state as it is, read when
// the popup opens and after each press. Main thread only.

#include "engine/scene/Handle.h"
#include "ui/UiForm.h"

namespace engine {
class Button;
}

namespace Brindle {

class SettingToggle;

class SettingsPopup : public UiForm {
 public:
  SettingsPopup();
  ~SettingsPopup() override;

  void Reflect(engine::FieldVisitor& v) override;
  // Binds the switches' and the close button's presses.
  void OnInit(const appfw::UserData& userData) override;
  // Fades in showing the current state.
  void OnOpen(const appfw::UserData& userData) override;

  // Whether music, sound and vibration are on now.
  static bool MusicOn();
  static bool SoundOn();
  static bool VibrationOn();
  // Switch actions: turn the setting over, store it and show it.
  void ToggleMusic();
  void ToggleSound();
  void ToggleVibration();
  // Shows every switch as its setting stands.
  void Refresh();

 private:
  void BindPress(const engine::Handle<engine::Button>& button, std::string_view name,
                 void (SettingsPopup::*action)());

  engine::Handle<SettingToggle> m_musicToggle;
  engine::Handle<SettingToggle> m_soundToggle;
  engine::Handle<SettingToggle> m_vibrateToggle;
  engine::Handle<engine::Button> m_btnMusic;
  engine::Handle<engine::Button> m_btnSound;
  engine::Handle<engine::Button> m_btnVibrate;
  engine::Handle<engine::Button> m_btnClose;
};

}  // namespace Brindle
