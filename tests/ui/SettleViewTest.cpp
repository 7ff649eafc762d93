#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appfw/ui/UiComponent.h"
#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "framework/GlobalSettings.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"
#include "ui/MainView.h"
#include "ui/SafeButton.h"
#include "ui/SettleView.h"
#include "ui/UIExtension.h"

namespace {

using Brindle::SettleView;
using testsupport::LevelRun;

// The game as the boot leaves it, with the shipped main view the boot opened and the stand-in
// advertisement service answering after `adSeconds` as `adSucceeds` says.
class SettleViewTest : public ::testing::Test {
 protected:
  void Launch(float adSeconds = 0.0f, bool adSucceeds = true) {
    Brindle::RunSettings settings;
    settings.adSeconds = adSeconds;
    settings.adSucceeds = adSucceeds;
    m_run.emplace(m_data->Path(), settings);
    ASSERT_EQ(m_run->Problem(), "");
    ASSERT_TRUE(PumpUntil([] {
      return !Brindle::GameEntry::UI()->IsLoadingUiForm("Assets/Project/UI/UIPrefabs/Main/MainView.prefab");
    }));
    ASSERT_NE(Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Main/MainView"), nullptr);
  }
  void TearDown() override {
    m_run.reset();
    Brindle::MainView::ShowAD_Interstitial = false;
  }

  bool PumpUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(m_run->World(), done); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) m_run->Frame();
  }
  static Brindle::DesktopJavaBridge& Service() {
    return dynamic_cast<Brindle::DesktopJavaBridge&>(*Brindle::GameEntry::SDK()->UsedBridge());
  }
  static int Shown(Brindle::AdsType type, std::string_view placement) {
    int n = 0;
    for (const auto& ad : Service().ShownAds())
      n += ad.type == static_cast<int>(type) && ad.placementId == placement;
    return n;
  }

  // Ends a run as the player does and waits for the result form to be open and faded in.
  SettleView* Settle(bool isWin, std::function<void()> reborn = {}, std::function<void()> restart = {}) {
    Brindle::LevelManager::Instance()->ToSettle(isWin, std::move(reborn), std::move(restart));
    SettleView* view = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
      view = dynamic_cast<SettleView*>(
          Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Settle/SettleView"));
      return view != nullptr;
    })) << "the result form did not open";
    Frames(30);
    return view;
  }
  static engine::SceneObject* Part(SettleView& view, std::string_view path) {
    return view.Owner().FindChild(path);
  }
  static void Press(SettleView& view, std::string_view path) {
    engine::SceneObject* object = Part(view, path);
    ASSERT_NE(object, nullptr) << path;
    object->GetComponent<engine::Button>()->Press();
  }
  static bool Open() {
    return Brindle::UIExtension::HasUIForm(Brindle::GameEntry::UI(), "Settle/SettleView");
  }
  static TovikFrameWork::GameSettings& Game() { return TovikFrameWork::GlobalSettings::Instance()->Game(); }

  static constexpr std::string_view NextButton = "View/Panel/Win/NextLevelButton";
  static constexpr std::string_view RestartButton = "View/Panel/Fail/RestartButton";
  static constexpr std::string_view RebornButton = "View/Panel/Fail/RebornButton";

  // A new data folder, as a fresh installation has.
  void FreshData() {
    m_run.reset();
    m_data.emplace();
  }

  std::optional<testsupport::TempDir> m_data{std::in_place};
  std::optional<LevelRun> m_run;
};

TEST_F(SettleViewTest, AWinShowsItsScoreAndStoresTheGoldBeforeAnythingIsPressed) {
  struct Case {
    std::optional<int> stored;  // "GoldNum" before the win; none on a fresh installation
    float score;
    std::string shown;
    int total;
  };
  const Case cases[] = {
      {1000, 550.0f, "550", 1550}, {std::nullopt, 550.0f, "550", 550}, {1000, 12.5f, "12.5", 1012}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    FreshData();
    Launch();
    if (c.stored) Game().SetInt("GoldNum", *c.stored);
    LevelRun::Player().CurLevelTotalScore = c.score;
    SettleView* view = Settle(true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ScoreText(), c.shown);
    EXPECT_EQ(view->GoldText(), c.shown);
    EXPECT_EQ(view->LevelText(), "第1关");
    EXPECT_TRUE(Part(*view, "View/Panel/Win")->ActiveSelf());
    EXPECT_FALSE(Part(*view, "View/Panel/Fail")->ActiveSelf());
    EXPECT_TRUE(Part(*view, "Mask")->ActiveSelf());
    EXPECT_EQ(Game().GetInt("GoldNum"), c.total);
  }

  // Leaving without a press: the next launch on the same data finds the gold saved.
  m_run.reset();
  LevelRun again(m_data->Path());
  ASSERT_EQ(again.Problem(), "");
  EXPECT_EQ(Game().GetInt("GoldNum"), 1012);
  EXPECT_EQ(Game().CurLevel, 1) << "the level advances only when the player goes on";
}

TEST_F(SettleViewTest, GoldArithmeticStaysInRange) {
  EXPECT_EQ(SettleView::AddScoreToGold(-1, 550.0f), 550);
  EXPECT_EQ(SettleView::AddScoreToGold(7, -3.9f), 4) << "truncated toward zero";
  EXPECT_EQ(SettleView::AddScoreToGold(2147483000, 1e9f), 2147483647);
  EXPECT_EQ(SettleView::AddScoreToGold(5, std::numeric_limits<float>::quiet_NaN()), 5);
  EXPECT_EQ(SettleView::AddScoreToGold(5, std::numeric_limits<float>::infinity()), 2147483647);
  EXPECT_EQ(SettleView::FormatScore(std::numeric_limits<float>::infinity()), "0");
}

TEST_F(SettleViewTest, NextLevelAdvancesOnceHoweverOftenItIsPressedAndAsksForTheInterstitial) {
  Launch();
  for (std::string_view path : {NextButton, RestartButton, RebornButton}) {
    SettleView* view = Settle(true);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(Part(*view, path)->GetComponent<Brindle::SafeButton>(), nullptr)
        << path << " lacks the guard against repeated presses";
    view->Close(true);
    ASSERT_TRUE(PumpUntil([] { return !Open(); }));
  }

  SettleView* view = Settle(true);
  ASSERT_NE(view, nullptr);
  Press(*view, NextButton);
  Frames(6);  // 0.1 s: the second press is still inside the first one's guard
  Press(*view, NextButton);
  ASSERT_TRUE(PumpUntil([] { return !Open(); })) << "the form did not close";
  ASSERT_TRUE(PumpUntil([] { return Brindle::LevelManager::Instance()->Controller() != nullptr; }));
  Frames(60);
  EXPECT_EQ(Game().CurLevel, 2);
  EXPECT_EQ(Game().CurLeveId, 1);
  EXPECT_EQ(Brindle::LevelManager::Instance()->Controller()->Id(), 2);
  // The next level's loading ends with one interstitial.
  EXPECT_EQ(Shown(Brindle::AdsType::AT_Interstitial, "MainView-Interstitial"), 1);
  EXPECT_FALSE(Brindle::MainView::ShowAD_Interstitial);
}

TEST_F(SettleViewTest, RestartStopsThePlayerBeforeTheLevelIsReloaded) {
  Launch();
  const Brindle::LevelController* before = Brindle::LevelManager::Instance()->Controller();
  // A handle tells when it is gone; the next level may take its memory.
  const engine::Handle<Brindle::LevelController> old(before);
  std::vector<std::string> calls;
  SettleView* view = Settle(
      false, [&] { calls.push_back("revive"); },
      [&] {
        // The stop comes first: the level it stops in is still the one placed.
        calls.push_back(Brindle::LevelManager::Instance()->Controller() == before ? "stop"
                                                                                  : "stop after reload");
      });
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Part(*view, "View/Panel/Fail")->ActiveSelf());
  EXPECT_FALSE(Part(*view, "View/Panel/Win")->ActiveSelf());
  Press(*view, RestartButton);
  Frames(6);
  // Another button during the closing fade does nothing either.
  Press(*view, RebornButton);
  ASSERT_TRUE(PumpUntil([] { return !Open(); }));
  // The old level is gone and a new one is placed.
  ASSERT_TRUE(PumpUntil([&] { return !old && Brindle::LevelManager::Instance()->Controller() != nullptr; }));
  Frames(60);
  EXPECT_EQ(calls, std::vector<std::string>{"stop"});
  EXPECT_EQ(Game().CurLevel, 1);
  EXPECT_EQ(Shown(Brindle::AdsType::AT_RewardVideo, SettleView::RewardPlacement), 0);
}

TEST_F(SettleViewTest, AWatchedVideoClosesTheFormAndTheRunGoesOnOnlyAfterTheCountdown) {
  Launch(0.5f, true);
  int revived = 0;
  int stopped = 0;
  SettleView* view = Settle(
      false, [&] { ++revived; }, [&] { ++stopped; });
  ASSERT_NE(view, nullptr);
  Press(*view, RebornButton);
  Frames(15);  // the press animation is over, the video plays
  ASSERT_TRUE(view->VideoRequested());
  // The player tries restart meanwhile: ignored, so the revive stays the only next step.
  Press(*view, RestartButton);
  ASSERT_TRUE(PumpUntil([] { return !Open(); })) << "the form stayed after the video";
  EXPECT_EQ(stopped, 0);
  // The countdown began with the watched video, 0.3 s (the closing fade) ago, and hands the run
  // on 2.8 s after it began.
  Frames(120);
  EXPECT_EQ(revived, 0) << "revived before the countdown ended";
  Frames(60);
  EXPECT_EQ(revived, 1) << "the countdown did not hand the run on";
  Frames(120);
  EXPECT_EQ(revived, 1);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(Game().CurLevel, 1);
}

TEST_F(SettleViewTest, AFailedVideoLeavesTheFormAndItsButtonsAsTheyWere) {
  Launch(0.5f, false);
  int revived = 0;
  int stopped = 0;
  SettleView* view = Settle(
      false, [&] { ++revived; }, [&] { ++stopped; });
  ASSERT_NE(view, nullptr);
  Press(*view, RebornButton);
  Frames(15);
  Press(*view, RestartButton);  // while the video is requested: ignored
  Frames(60);                   // the video has failed
  EXPECT_TRUE(Open());
  EXPECT_FALSE(view->VideoRequested());
  EXPECT_TRUE(Part(*view, "View")->ActiveSelf());
  EXPECT_EQ(stopped, 0);

  Press(*view, RestartButton);
  ASSERT_TRUE(PumpUntil([] { return !Open(); }));
  Frames(200);  // longer than a countdown
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(revived, 0);
}

TEST_F(SettleViewTest, WithoutTheMainViewAWatchedVideoStillClosesTheFormButRevivesNothing) {
  Launch();
  Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Main/MainView")->Close(true);
  engine::LogCapture log;
  int revived = 0;
  SettleView* view = Settle(false, [&] { ++revived; });
  ASSERT_NE(view, nullptr);
  Press(*view, RebornButton);
  ASSERT_TRUE(PumpUntil([] { return !Open(); }));
  Frames(200);
  EXPECT_EQ(revived, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "main view is not open"));
}

}  // namespace
