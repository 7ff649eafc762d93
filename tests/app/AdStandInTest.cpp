#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "appfw/procedure/ProcedureBase.h"
#include "appfw/procedure/ProcedureComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "appfw/sound/SoundGroup.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace {

using Brindle::AdsType;

// The game launched as a player starts it on the desktop, with the advertisement stand-in set
// as the command line would set it.
class AdStandInTest : public ::testing::Test {
 protected:
  // The data directory is set and the old managers and settings are dropped before Start, so the
  // session begins without what an earlier test left behind. It returns void because the ASSERT
  // macros need that.
  void Launch(float adSeconds, bool adSucceeds = true) {
    engine::Paths::SetPersistentDataDir(m_data.Path());
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    Brindle::RunSettings settings;
    settings.adSeconds = adSeconds;
    settings.adSucceeds = adSucceeds;
    m_session = std::make_unique<Brindle::GameSession>(settings);
    ASSERT_TRUE(m_session->Start());
    // Booted: the scene change stops every sound that plays before it.
    ASSERT_TRUE(testsupport::PumpUntil(m_session->GetWorld(), [] {
      // A missing component or procedure counts as not booted yet, so the pump goes on instead of
      // reading through null.
      const appfw::ProcedureComponent* machine = Brindle::GameEntry::Procedure();
      const appfw::ProcedureBase* current = machine != nullptr ? machine->CurrentProcedure() : nullptr;
      return current != nullptr && current->TypeName() == "Brindle.ProcedureMain";
    }));
  }
  void TearDown() override {
    // The session goes first, while the managers, settings and data directory it ran with are
    // still in place. A second call finds a null pointer and does no harm, which lets a test call
    // TearDown itself before the framework does.
    m_session.reset();
    engine::Time::SetTimeScale(1.0f);
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) m_session->GetWorld().RunFrame(1.0f / 60.0f);
  }
  void ShowAd(AdsType type) {
    // The callbacks capture the fixture, so the counters must live at least as long as the session
    // that may call them.
    Brindle::GameEntry::SDK()->ShowAD(
        type, "test", [this] { ++succeeded; }, [this] { ++failed; }, 0, 0);
  }
  static Brindle::DesktopJavaBridge& Service() {
    // The cast is to a reference: another kind of bridge throws std::bad_cast here rather than
    // giving a null to read through.
    return dynamic_cast<Brindle::DesktopJavaBridge&>(*Brindle::GameEntry::SDK()->UsedBridge());
  }
  // The music track's agent; null when none plays.
  static const appfw::SoundAgent* Music(int serialId) {
    // Agents are matched by the serial id that PlayMusic returned, so another track in the group
    // is not mistaken for the one under test.
    for (const appfw::SoundAgent& agent : Brindle::GameEntry::Sound()->GetSoundGroup("Music")->Agents()) {
      if (agent.serialId == serialId) return &agent;
    }
    return nullptr;
  }

  int succeeded = 0;
  int failed = 0;
  testsupport::TempDir m_data;
  std::unique_ptr<Brindle::GameSession> m_session;
};

TEST_F(AdStandInTest, AFullScreenAdHoldsTheGameThenLeavesTimeMusicAndSoundsAsTheyWere) {
  for (AdsType type : {AdsType::AT_RewardVideo, AdsType::AT_Interstitial}) {
    SCOPED_TRACE(Brindle::AdsTypeName(type));
    Launch(1.0f);
    appfw::SoundComponent* sound = Brindle::GameEntry::Sound();
    const std::optional<int> music = Brindle::SoundExtension::PlayMusic(sound, "wind");
    ASSERT_TRUE(music.has_value());
    Brindle::SoundExtension::Mute(sound, "Sound", true);
    // Half speed, with one group muted above, is a state unlike the defaults: an advertisement
    // that ended by setting the scale to 1 or unmuting everything would fail the checks below.
    engine::Time::SetTimeScale(0.5f);
    // The clip loads on the loader's threads; then it fades in over a second.
    ASSERT_TRUE(testsupport::PumpUntil(m_session->GetWorld(), [&] { return Music(*music) != nullptr; }));
    Frames(70);

    ShowAd(type);
    // 30 frames are 0.5 s, half of the one-second advertisement, so neither callback may have run
    // yet.
    Frames(30);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "the game runs on behind the advertisement";
    EXPECT_TRUE(Music(*music)->paused);
    EXPECT_TRUE(Service().Screen().FullScreenShown());
    EXPECT_EQ(succeeded + failed, 0);

    // 30 + 40 = 70 frames make about 1.17 s. The time scale is 0 meanwhile, so the advertisement
    // must end by a clock that the scale does not stop.
    Frames(40);  // past its second
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(Service().Screen().FullScreenShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    // Fatal on null, because the next line reads the agent.
    ASSERT_NE(Music(*music), nullptr) << "the music stopped";
    EXPECT_FALSE(Music(*music)->paused);
    EXPECT_FALSE(Brindle::SoundExtension::IsMuted(sound, "Music"));
    EXPECT_TRUE(Brindle::SoundExtension::IsMuted(sound, "Sound"));
    EXPECT_FALSE(Brindle::SoundExtension::IsMuted(sound, "UISound"));
    // The next advertisement type gets a new session within the same test, and the success count
    // must start from zero again for it.
    TearDown();
    succeeded = 0;
  }
}

TEST_F(AdStandInTest, TheCloseButtonEndsTheAdAtOnceAsAFailure) {
  Launch(3.0f);
  ShowAd(AdsType::AT_RewardVideo);
  // The button is pressed after 10 frames, about 0.17 s into a 3 s advertisement, so the answer
  // found two frames later comes from the press and not from the delay running out.
  Frames(10);
  ASSERT_TRUE(Service().HoldsGame());
  engine::SceneObject* close = m_session->GetWorld().Find("DesktopAd/Panel/CloseButton");
  ASSERT_NE(close, nullptr);
  close->GetComponent<engine::Button>()->Press();
  Frames(2);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(succeeded, 0);
  EXPECT_FALSE(Service().HoldsGame());
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(Brindle::GameEntry::SDK()->mIsShowingAd) << "the next video would be refused";
}

TEST_F(AdStandInTest, HeadlessAnswersAfterTheDelayAsToldAndBannersOnlyShowAStrip) {
  struct Case {
    float seconds;
    bool succeeds;
    int frames;  // frames after which it has answered
  };
  for (const Case c : {Case{0.0f, true, 1}, Case{0.0f, false, 1}, Case{0.5f, true, 32}}) {
    SCOPED_TRACE(c.seconds);
    Launch(c.seconds, c.succeeds);
    ShowAd(AdsType::AT_RewardVideo);
    // For 0.5 s, which is 30 frames, 28 frames pass without an answer and the 4 below bring the
    // total to 32, just past the delay. A zero delay has no waiting time to check, so it only gets
    // the 4 frames.
    if (c.frames > 1) {
      Frames(c.frames - 4);
      EXPECT_EQ(succeeded + failed, 0) << "answered before its delay";
    }
    Frames(4);
    EXPECT_EQ(succeeded, c.succeeds ? 1 : 0);
    EXPECT_EQ(failed, c.succeeds ? 0 : 1);
    TearDown();
    succeeded = failed = 0;
  }

  Launch(3.0f);
  ShowAd(AdsType::AT_Banner_Bottom);
  Frames(2);
  EXPECT_TRUE(Service().Screen().BannerShown());
  EXPECT_FALSE(Service().HoldsGame()) << "a banner stopped the game";
  // No frame is run between closing and checking: the strip must be gone when CloseAd returns.
  Brindle::GameEntry::SDK()->CloseAd(AdsType::AT_Banner_Bottom);
  EXPECT_FALSE(Service().Screen().BannerShown());
}

}  // namespace
