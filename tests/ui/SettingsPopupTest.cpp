/*
 * Plays through successive launches of the game on one data folder to check that the settings
 * popup's switches act at once and are still set after a restart. Each Launch builds a session,
 * opens the popup and tears everything down at the end of its scope, so only the files in the
 * folder carry over to the next. The static helpers read the process-wide GameEntry, so they need
 * a living Launch, and two must never overlap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/GameSession.h"
#include "appfw/setting/SettingComponent.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"
#include "ui/SettingToggle.h"
#include "ui/SettingsPopup.h"
#include "ui/UIExtension.h"

namespace {

using Brindle::SettingsPopup;

// One launch of the game on a data folder, with the settings popup open and faded in.
class Launch {
 public:
  // The folder is set before the session starts, so that start reads the saved settings from it.
  // The checks are EXPECT because a constructor cannot use gtest's ASSERT, so popup may still be
  // null and a test must check it.
  explicit Launch(const std::filesystem::path& data) {
    engine::Paths::SetPersistentDataDir(data);
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    m_session = std::make_unique<Brindle::GameSession>(Brindle::RunSettings{});
    EXPECT_TRUE(m_session->Start());
    Frames(1);
    EXPECT_TRUE(Brindle::UIExtension::OpenUI(Brindle::GameEntry::UI(), "Settings/SettingsPopup", "Default"));
    EXPECT_TRUE(testsupport::PumpUntil(m_session->GetWorld(), [this] {
      popup = dynamic_cast<SettingsPopup*>(
          Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Settings/SettingsPopup"));
      return popup != nullptr;
    }));
    Frames(30);
  }
  ~Launch() {
    // The session ends before the managers and settings are reset, while its objects can still
    // reach them. The folder belongs to the test and is left in place for the next launch.
    m_session.reset();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  void Frames(int count) {
    for (int i = 0; i < count; ++i) m_session->GetWorld().RunFrame(1.0f / 60.0f);
  }
  // Runs one frame after the press so that its effect is visible to the caller.
  void Press(std::string_view row) {
    engine::SceneObject* object = popup->Owner().FindChild(row);
    ASSERT_NE(object, nullptr) << row;
    object->GetComponent<engine::Button>()->Press();
    Frames(1);
  }
  // The row must exist and carry a SettingToggle; unlike Press, this does not check.
  bool Shown(std::string_view row) const {
    return popup->Owner().FindChild(row)->GetComponent<Brindle::SettingToggle>()->IsOn();
  }
  static bool Stored(std::string_view key) { return Brindle::GameEntry::Setting()->GetBool(key); }
  static bool Muted(std::string_view group) {
    return Brindle::SoundExtension::IsMuted(Brindle::GameEntry::Sound(), group);
  }
  static Brindle::DesktopJavaBridge& Service() {
    // A cast to a reference throws std::bad_cast if another bridge is in use, which fails the
    // test.
    return dynamic_cast<Brindle::DesktopJavaBridge&>(*Brindle::GameEntry::SDK()->UsedBridge());
  }

  // Not valid once the form has been closed.
  SettingsPopup* popup = nullptr;

 private:
  std::unique_ptr<Brindle::GameSession> m_session;
};

// Paths are relative to the popup's own object.
constexpr std::string_view Music = "Panel/Music/Switch";
constexpr std::string_view Sound = "Panel/Sound/Switch";
constexpr std::string_view Vibration = "Panel/Vibration/Switch";

TEST(SettingsPopup, SwitchesChangeTheGameAndTheirChoiceSurvivesARelaunch) {
  testsupport::TempDir data;
  {
    Launch game(data.Path());
    ASSERT_NE(game.popup, nullptr);
    EXPECT_TRUE(game.Shown(Music) && game.Shown(Sound) && game.Shown(Vibration))
        << "a fresh game starts all on";

    // The popup is still open when this launch ends, so the choices must be stored without its
    // close button.
    game.Press(Music);
    game.Press(Sound);
    game.Press(Vibration);
    EXPECT_TRUE(Launch::Muted("Music"));
    EXPECT_TRUE(Launch::Muted("Sound"));
    // One switch mutes two groups, Sound and UISound.
    EXPECT_TRUE(Launch::Muted("UISound")) << "the sound switch leaves the clicks on";
    EXPECT_FALSE(game.Shown(Music) || game.Shown(Sound) || game.Shown(Vibration));

    // Vibration off: a contact's vibration no longer reaches the service.
    Brindle::GameEntry::SDK()->Vibrate(500, false);
    EXPECT_TRUE(Launch::Service().Vibrations().empty());
  }
  {
    Launch game(data.Path());
    ASSERT_NE(game.popup, nullptr);
    // The keys the launch reads back to mute the groups.
    EXPECT_TRUE(Launch::Stored("Setting.MusicMuted"));
    EXPECT_TRUE(Launch::Stored("Setting.SoundMuted"));
    EXPECT_TRUE(Launch::Stored("Setting.UISoundMuted"));
    EXPECT_FALSE(game.Shown(Vibration));
    Brindle::GameEntry::SDK()->Vibrate(500, false);
    EXPECT_TRUE(Launch::Service().Vibrations().empty());

    // Turned back on, and closed with its button.
    game.Press(Vibration);
    EXPECT_TRUE(game.Shown(Vibration));
    // Fifteen frames are a quarter of a second.
    game.Frames(15);  // past the vibration's cool-down
    Brindle::GameEntry::SDK()->Vibrate(500, false);
    // Exactly one: the call made while vibration was off is not delivered late.
    EXPECT_EQ(Launch::Service().Vibrations().size(), 1u);
    game.Press("Panel/CloseButton");
    game.Frames(30);
    EXPECT_FALSE(Brindle::UIExtension::HasUIForm(Brindle::GameEntry::UI(), "Settings/SettingsPopup"));
  }
  // The folder held vibration as off before the second launch, so on here shows that switching
  // back was stored too.
  Launch third(data.Path());
  EXPECT_TRUE(third.Shown(Vibration));
}

}  // namespace
