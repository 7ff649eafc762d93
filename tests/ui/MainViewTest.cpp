#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormHandle.h"
#include "engine/core/Log.h"
#include "engine/platform/AppInfo.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "framework/GlobalSettings.h"
#include "framework/TimerManager.h"
#include "framework/UITweenPosition.h"
#include "framework/UITweenScale.h"
#include "game/entities/Entity_Player.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/flow/CrazyBuffInf.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "shell/AssetUtil.h"
#include "shell/GameEntry.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/LevelRun.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestWorld.h"
#include "ui/MainView.h"
#include "ui/UIExtension.h"

namespace {

using Brindle::MainView;
using testsupport::LevelFrameSeconds;

constexpr const char* MainForm = "Main/MainView";

// The shipped main view the boot opened, once it is made; null when there is none.
MainView* BootMainView(engine::World& world) {
  const std::string asset = Brindle::AssetUtil::GetUIFormAsset(MainForm);
  if (!testsupport::PumpUntil(world, [&] { return !Brindle::GameEntry::UI()->IsLoadingUiForm(asset); })) {
    return nullptr;
  }
  return dynamic_cast<MainView*>(Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), MainForm));
}

// Opens the shipped main view as the boot does and returns it once it is made; null on failure.
MainView* OpenMainView(engine::World& world) {
  const std::optional<int> serial =
      Brindle::UIExtension::OpenUI(Brindle::GameEntry::UI(), MainForm, "Default", false, false, {});
  if (!serial) return nullptr;
  if (!testsupport::PumpUntil(world, [&] { return !Brindle::GameEntry::UI()->IsLoadingUiForm(*serial); })) {
    return nullptr;
  }
  appfw::UiFormHandle* form = Brindle::GameEntry::UI()->GetUiForm(*serial);
  return form != nullptr ? dynamic_cast<MainView*>(form->Logic()) : nullptr;
}

// While the battle scene loads, the boot's main view is the one form still loading: cancelled,
// it leaves the view to be opened later by the test.
void CancelBootMainView(engine::World& /*world*/) {
  Brindle::GameEntry::UI()->CloseAllLoadingUiForms();
}

bool Shown(const engine::SceneObject* object) {
  return object != nullptr && object->ActiveInHierarchy();
}
bool Shown(const engine::Component* component) {
  return component != nullptr && component->Owner().ActiveInHierarchy();
}

// The game with its level placed and the shipped main view opened over it afterwards, so that
// the view is loading with no level start to come until one is entered.
class MainViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppInfo::SetVersionForTesting(std::nullopt);
    m_level.emplace(m_data.Path(), Brindle::RunSettings{}, 7, CancelBootMainView);
    ASSERT_EQ(m_level->Problem(), "");
    m_view = OpenMainView(World());
    ASSERT_NE(m_view, nullptr) << "the main view did not open";
  }
  void TearDown() override {
    m_level.reset();
    engine::AppInfo::SetVersionForTesting(std::nullopt);
    MainView::ShowAD_Interstitial = false;
  }

  engine::World& World() { return m_level->World(); }
  // Each frame waits for the loads asked for before it, as a headless run does, so the frames a
  // level load takes do not depend on how busy the machine is.
  void Frame() { m_level->Frame(); }
  void RunFor(float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += LevelFrameSeconds) Frame();
  }
  // Enters row 0 again and plays until the start screen shows.
  void FinishLoading() {
    ASSERT_TRUE(m_level->EnterLevel(0));
    ASSERT_TRUE(testsupport::PumpUntil(World(), [&] { return !m_view->IsLoading(); }));
  }
  // Presses the start button as a finger would and waits for its press animation to start the run.
  void PressStart() {
    ASSERT_TRUE(Shown(m_view->StartButton()));
    m_view->StartButton()->GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(testsupport::PumpUntil(World(), [] {
      return Brindle::GameMaster::Instance()->CurGameState() == Brindle::EnumGameState::Runing;
    }));
  }
  static int ActiveChildren(const engine::SceneObject& root) {
    int n = 0;
    for (const auto& child : root.Children()) n += child->ActiveSelf() ? 1 : 0;
    return n;
  }

  testsupport::TempDir m_data;
  std::optional<testsupport::LevelRun> m_level;
  MainView* m_view = nullptr;
  // Made once: the payload is the sender's, not the view's.
  std::shared_ptr<Brindle::CrazyBuffInf> m_phase = std::make_shared<Brindle::CrazyBuffInf>(true, true, 1.0f);
};

TEST_F(MainViewTest, TheLoadingBarHoldsAtNinetyPercentUntilTheLevelStartsThenTheStartScreenShows) {
  EXPECT_EQ(MainView::serid, m_view->UiFormHandle()->SerialId());
  RunFor(1.0f);
  EXPECT_TRUE(m_view->IsLoading());
  EXPECT_FLOAT_EQ(m_view->LoadingProgress(), 0.45f);
  EXPECT_FLOAT_EQ(m_view->LoadingSlider()->Value(), 0.9f);
  EXPECT_TRUE(Shown(m_view->LoadingMask()));
  EXPECT_FALSE(Shown(m_view->StartButton()));
  EXPECT_FALSE(TovikFrameWork::GlobalSettings::Instance()->Game().GetBool("FirstEnterMenu"));

  // Entering a level ends the old one (loading starts over) and starts the new one (the bar may
  // complete): from 0 to 0.5 takes half a second of frames.
  Brindle::LevelManager::Instance()->EnterLevel(0);
  int frames = 0;
  while (m_view->IsLoading() && frames < 600) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(m_view->IsLoading());
  EXPECT_LE(static_cast<float>(frames) * LevelFrameSeconds, 0.5f + 0.05f + 0.1f);
  EXPECT_FLOAT_EQ(m_view->LoadingSlider()->Value(), 1.0f);
  EXPECT_FALSE(Shown(m_view->LoadingMask()));
  EXPECT_TRUE(Shown(m_view->StartButton()));
  EXPECT_TRUE(Shown(m_view->SettingsButton()));
  EXPECT_TRUE(Shown(m_view->Mask()));
  EXPECT_TRUE(Shown(m_view->Currency()));
  EXPECT_EQ(m_view->StartButton()->Name(), "StartButton");
  EXPECT_EQ(m_view->SettingsButton()->Name(), "SettingsButton");
  const int level = TovikFrameWork::GlobalSettings::Instance()->Game().CurLevel;
  EXPECT_EQ(m_view->LevelText()->GetText(), "第" + std::to_string(level) + "关");
  EXPECT_EQ(m_view->CurrencyText()->GetText(), "0") << "no gold stored yet reads 0";
  EXPECT_TRUE(TovikFrameWork::GlobalSettings::Instance()->Game().GetBool("FirstEnterMenu"));
}

TEST_F(MainViewTest, TheStartButtonStartsTheRunAndTheHudFollowsKillsScoreAndCoins) {
  TovikFrameWork::GlobalSettings::Instance()->Game().SetInt("GoldNum", 1234);
  FinishLoading();
  EXPECT_EQ(m_view->CurrencyText()->GetText(), "1234");
  PressStart();
  Brindle::Entity_Player& player = testsupport::LevelRun::Player();
  EXPECT_TRUE(player.IsPlaying());
  Frame();
  EXPECT_FALSE(Shown(m_view->StartButton()));
  EXPECT_FALSE(Shown(m_view->SettingsButton()));
  EXPECT_FALSE(Shown(m_view->LevelText()));
  EXPECT_FALSE(Shown(m_view->Mask()));
  EXPECT_TRUE(Shown(m_view->CrazyBar()->Owner().Parent())) << "the crazy bar shows during a run";

  // With InvincibleNum 3, two knocked-down humans head the bar for two thirds.
  TovikFrameWork::GlobalSettings::Instance()->Game().InvincibleNum = 3;
  std::vector<Brindle::Entity_SausageHuman*> humans;
  Brindle::LevelManager::Instance()->Controller()->Owner().GetComponentsInChildren(humans);
  ASSERT_GE(humans.size(), 2u);
  player.KillSausage(humans[0]);
  player.KillSausage(humans[1]);
  Frame();  // the events are delivered
  EXPECT_FLOAT_EQ(m_view->CrazyTarget(), 2.0f / 3.0f);
  // The tip popped up with one of the shipped pictures at its own size.
  TovikFrameWork::UITweenScale* tip = m_view->TipsTween();
  EXPECT_TRUE(tip->Enabled());
  const auto* picture = tip->Owner().GetComponent<engine::UiImage>();
  EXPECT_NE(picture->GetSprite().path.find("Project/UI/Sprites/Tip"), std::string::npos);
  EXPECT_EQ(tip->Owner().GetComponent<engine::RectTransform>()->SizeDelta().x,
            picture->GetSprite().NativeSize().x);

  // The bar climbs one full bar per second and snaps to the target once within 0.05 of it.
  float last = m_view->CrazyShown();
  int climbing = 0;
  while (m_view->CrazyShown() < 2.0f / 3.0f && climbing < 100) {
    Frame();
    ++climbing;
    const float shown = m_view->CrazyShown();
    if (shown < 2.0f / 3.0f) {
      EXPECT_NEAR(shown - last, LevelFrameSeconds, 1e-5f);
      EXPECT_GT(2.0f / 3.0f - last, 0.05f) << "it eased while within 0.05 of the target";
    }
    EXPECT_FLOAT_EQ(m_view->CrazyBar()->FillAmount(), shown);
    last = shown;
  }
  EXPECT_FLOAT_EQ(m_view->CrazyShown(), 2.0f / 3.0f);
  EXPECT_NEAR(static_cast<float>(climbing) * LevelFrameSeconds, 2.0f / 3.0f - 0.05f, 2 * LevelFrameSeconds);

  // A tuning without a crazy threshold leaves the bar where it is rather than dividing by zero.
  TovikFrameWork::GlobalSettings::Instance()->Game().InvincibleNum = 0;
  Kex::Publish<Kex::TargetNumChangeEventArgs>();
  Frame();
  EXPECT_FLOAT_EQ(m_view->CrazyTarget(), 2.0f / 3.0f);
  TovikFrameWork::GlobalSettings::Instance()->Game().InvincibleNum = 3;

  // A score gain pops up "+500", and the pop-up goes back to its pool after its tween.
  Kex::Publish<Kex::LevelScoreAddEventArgs>(500);
  Frame();
  ASSERT_EQ(m_view->MadeScores(), 1u);
  EXPECT_EQ(m_view->IdleScores(), 0u);
  RunFor(1.0f);
  EXPECT_EQ(m_view->IdleScores(), 1u);
  Kex::Publish<Kex::LevelScoreAddEventArgs>(20);
  Frame();
  EXPECT_EQ(m_view->MadeScores(), 1u) << "the pooled pop-up was not reused";
}

TEST_F(MainViewTest, APurseLaunchesFiveCoinsATenthOfASecondApartThatReturnToThePool) {
  FinishLoading();
  engine::SceneObject* goldRoot =
      m_view->CurrencyText()->Owner().Parent()->Parent()->FindChild("GoldEfxRoot");
  ASSERT_NE(goldRoot, nullptr);
  Kex::Publish<Kex::GoldGetEventArgs>(5);
  Frame();  // delivered; the first coin leaves 0.1 s later
  std::vector<int> inFlight;
  for (int i = 0; i < 6; ++i) {
    RunFor(0.1f);
    inFlight.push_back(ActiveChildren(*goldRoot));
  }
  EXPECT_EQ(inFlight, (std::vector<int>{1, 2, 3, 4, 5, 5})) << "coins did not leave 0.1 s apart";
  EXPECT_EQ(m_view->MadeCoins(), 5u);

  // Each flies from the template to the gold counter in world space.
  for (const auto& child : goldRoot->Children()) {
    if (!child->ActiveSelf()) continue;
    const auto* tween = child->GetComponent<TovikFrameWork::UITweenPosition>();
    EXPECT_TRUE(tween->IsWorldSpace);
    const engine::Vec3 counter = m_view->CurrencyText()->Owner().GetTransform().Position();
    EXPECT_FLOAT_EQ(tween->Target.x, counter.x);
    EXPECT_FLOAT_EQ(tween->Target.y, counter.y);
  }
  RunFor(0.6f);
  EXPECT_EQ(ActiveChildren(*goldRoot), 0);
  EXPECT_EQ(m_view->IdleCoins(), 5u);

  // A gain of no coins launches none (a count of 0 would otherwise repeat the timer forever).
  const std::size_t liveTimers = TovikFrameWork::TimerManager::Instance()->LiveCount();
  Kex::Publish<Kex::GoldGetEventArgs>(0);
  Kex::Publish<Kex::GoldGetEventArgs>(-3);
  Frame();
  EXPECT_EQ(TovikFrameWork::TimerManager::Instance()->LiveCount(), liveTimers);
  RunFor(0.3f);
  EXPECT_EQ(ActiveChildren(*goldRoot), 0);

  // The next purse reuses the five.
  Kex::Publish<Kex::GoldGetEventArgs>(5);
  RunFor(1.5f);
  EXPECT_EQ(m_view->MadeCoins(), 5u);
  EXPECT_EQ(m_view->IdleCoins(), 5u);
}

TEST_F(MainViewTest, ATimedCrazyPhaseCountsItsFiveSecondsAndANewPhaseStartsOver) {
  FinishLoading();
  engine::SceneObject* crazy = m_view->Crazy();
  engine::UiImage* fill = m_view->CrazyBuffVal();
  auto* timers = TovikFrameWork::TimerManager::Instance();

  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(std::make_shared<Brindle::CrazyBuffInf>(true, true, 5.0f));
  Frame();
  EXPECT_TRUE(crazy->ActiveSelf());
  const std::int32_t first = m_view->BuffTimer();
  ASSERT_GT(first, 0);
  RunFor(2.0f);
  EXPECT_NEAR(fill->FillAmount(), 0.4f, 0.021f);

  // A new phase during the first: the old ticker goes and the count starts over.
  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(std::make_shared<Brindle::CrazyBuffInf>(true, true, 5.0f));
  Frame();
  EXPECT_EQ(timers->Find(first), nullptr);
  EXPECT_NE(m_view->BuffTimer(), first);
  EXPECT_LT(m_view->BuffTime(), 0.11f);

  // Watched tick by tick: the indicator hides on the first tick past 5 s, and that tick still
  // sets the fill (full).
  float count = m_view->BuffTime();
  while (crazy->ActiveSelf() && count < 6.0f) {
    Frame();
    if (m_view->BuffTime() != count) {
      count = m_view->BuffTime();
      EXPECT_FLOAT_EQ(fill->FillAmount(), std::min(count / 5.0f, 1.0f));
      EXPECT_EQ(crazy->ActiveSelf(), !(count > 5.0f)) << "at " << count;
    }
  }
  EXPECT_FALSE(crazy->ActiveSelf());
  EXPECT_GT(count, 5.0f);
  EXPECT_LT(count, 5.15f);
  EXPECT_GE(fill->FillAmount(), 1.0f);
  EXPECT_EQ(m_view->BuffTimer(), 0);

  // A phase that is not timed: the fill is emptied and the indicator follows IsCrazy alone.
  for (const bool isCrazy : {true, false}) {
    Kex::Publish<Kex::CrazyBuffChangeEventArgs>(
        std::make_shared<Brindle::CrazyBuffInf>(isCrazy, false, 0.0f));
    Frame();
    EXPECT_EQ(crazy->ActiveSelf(), isCrazy);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f);
    EXPECT_EQ(m_view->BuffTimer(), 0);
  }

  // A timed phase of no length shows full on its first tick instead of dividing by zero.
  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(std::make_shared<Brindle::CrazyBuffInf>(true, true, 0.0f));
  RunFor(0.15f);
  EXPECT_FALSE(crazy->ActiveSelf());
  EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);

  // A crazy-buff event without its payload changes nothing and says so.
  engine::LogCapture log;
  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(5);
  Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CrazyBuffInf"));
}

TEST_F(MainViewTest, TheCountdownShowsThreeTwoOneAndRunsItsCallbackWhenOneIsGiven) {
  FinishLoading();
  for (const bool withCallback : {true, false}) {
    SCOPED_TRACE(withCallback ? "with a callback" : "without a callback");
    int completed = 0;
    m_view->CountDownStart(withCallback ? std::function<void()>([&] { ++completed; }) : nullptr);
    auto shown = [&] {
      std::string figures;
      for (int f = 3; f >= 1; --f) figures += m_view->CountTime(f)->Owner().ActiveSelf() ? "0123"[f] : '-';
      return figures;
    };
    RunFor(0.25f);
    EXPECT_EQ(shown(), "---");
    RunFor(0.1f);
    EXPECT_EQ(shown(), "3--");
    const float scale = m_view->CountTime(3)->Owner().GetTransform().LocalScale().x;
    EXPECT_GT(scale, 0.0f);
    EXPECT_LT(scale, 1.0f) << "the 3 did not grow from 0";
    RunFor(0.9f);  // 1.25 s
    EXPECT_EQ(shown(), "-2-");
    RunFor(0.8f);  // 2.05 s
    EXPECT_EQ(shown(), "--1");
    RunFor(0.7f);  // 2.75 s
    EXPECT_EQ(shown(), "--1");
    EXPECT_EQ(completed, 0);
    RunFor(0.1f);  // 2.85 s
    EXPECT_EQ(shown(), "---");
    EXPECT_EQ(completed, withCallback ? 1 : 0);
  }
}

TEST_F(MainViewTest, TheSettingsButtonAsksForTheSettingsPopup) {
  FinishLoading();
  engine::LogCapture log;
  auto* button = m_view->SettingsButton()->GetComponent<engine::Button>();
  button->Press();
  const std::string asset = "Assets/Project/UI/UIPrefabs/Settings/SettingsPopup.prefab";
  ASSERT_TRUE(testsupport::PumpUntil(World(), [&] {
    return Brindle::GameEntry::UI()->IsLoadingUiForm(asset) || Brindle::GameEntry::UI()->HasUiForm(asset) ||
           log.Contains(engine::LogLevel::Error, "SettingsPopup");
  })) << "pressing the settings button asked for no form";
}

TEST_F(MainViewTest, AnInterstitialDueAtTheEndOfLoadingIsShownOnce) {
  engine::LogCapture log;
  auto interstitials = [&] {
    return std::count_if(log.Entries().begin(), log.Entries().end(), [](const engine::LogEntry& e) {
      return e.text.find("ShowAD Android=AT_Interstitial") != std::string::npos;
    });
  };
  FinishLoading();
  EXPECT_EQ(interstitials(), 0) << "none was due";
  MainView::ShowAD_Interstitial = true;
  FinishLoading();
  FinishLoading();
  EXPECT_EQ(interstitials(), 1);
  EXPECT_FALSE(MainView::ShowAD_Interstitial);
}

TEST_F(MainViewTest, WarmFramesOfTheViewAllocateNothingOfOurOwn) {
  FinishLoading();
  // On the start screen, so that no pickup of a run adds coins of its own. Warm: a purse, a
  // score pop-up, a kill tip and a timed phase once each; then the same again, counted. The
  // phase's payload is boxed by its sender (the event holds a shared pointer), so it is fired
  // before the count starts.
  auto burst = [&](const std::function<void()>& beforeFrames) {
    Kex::Publish<Kex::CrazyBuffChangeEventArgs>(m_phase);
    beforeFrames();
    Kex::Publish<Kex::GoldGetEventArgs>(5);
    Kex::Publish<Kex::LevelScoreAddEventArgs>(500);
    Kex::Publish<Kex::KillHumanEventArgs>();
    for (int i = 0; i < 120; ++i) Frame();
  };
  burst([] {});
  // The level's score blocks are built by a timer over its first seconds.
  ASSERT_TRUE(testsupport::PumpUntil(
      World(), [] { return TovikFrameWork::TimerManager::Instance()->LiveCount() == 0; }));
  const std::size_t coins = m_view->MadeCoins();
  std::optional<testsupport::AllocationScope> scope;
  burst([&] { scope.emplace(); });
  const std::uint64_t own = scope->OwnCount();
  EXPECT_EQ(own, 0u);
  EXPECT_EQ(m_view->MadeCoins(), coins);
  EXPECT_EQ(m_view->IdleCoins(), coins) << "the coins did not come back";
}

// Opened by the boot before the battle scene exists, the view waits for the level and then shows
// the start screen; the two versions that change the start screen do so.
TEST(MainViewBoot, OpenedBeforeTheMainSceneItShowsTheStartScreenForEachVersion) {
  struct Case {
    const char* version;
    bool goldShown;
    bool captionMoved;
  };
  for (const Case& c : {Case{"1.0.0", false, false}, Case{"1.0.2", true, true}, Case{"2.3.4", true, false}}) {
    SCOPED_TRACE(c.version);
    engine::AppInfo::SetVersionForTesting(c.version);
    testsupport::TempDir data;
    MainView* view = nullptr;
    testsupport::LevelRun level(data.Path(), {}, 7,
                                [&](engine::World& world) { view = BootMainView(world); });
    ASSERT_EQ(level.Problem(), "");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(level.World(), [&] { return !view->IsLoading(); }));
    EXPECT_TRUE(Shown(view->StartButton()));
    EXPECT_EQ(Shown(view->Currency()), c.goldShown);
    auto* caption = view->LevelText()->Owner().GetComponent<engine::RectTransform>();
    const bool moved = caption->AnchoredPosition().x == 0.0f && caption->AnchoredPosition().y == 341.0f &&
                       caption->AnchorMin().y == 0.5f && caption->AnchorMax().y == 0.5f &&
                       caption->Pivot().y == 0.5f;
    EXPECT_EQ(moved, c.captionMoved);
  }
  engine::AppInfo::SetVersionForTesting(std::nullopt);
  EXPECT_NE(engine::AppInfo::Version(), "1.0.0");
  EXPECT_NE(engine::AppInfo::Version(), "1.0.2");
}

}  // namespace

namespace {

// A layout with a kill tip but no pictures still pops the tip up (with no picture to choose),
// and a layout without buttons or templates names what it lacks instead of failing later.
TEST(MainViewLayout, AKillTipWithoutPicturesPlaysAndMissingPartsAreNamed) {
  engine::LogCapture log;
  uitest::UiTestWorld w;
  const std::optional<int> serial =
      Brindle::UIExtension::OpenUI(w.ui, "Test/BareMainView", "Default", false, false, {});
  ASSERT_TRUE(serial.has_value());
  ASSERT_TRUE(w.PumpUntil([&] { return !w.ui->IsLoadingUiForm(*serial); }));
  auto* view = dynamic_cast<MainView*>(w.ui->GetUiForm(*serial)->Logic());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "m_btnStart"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "m_btnSettings"));

  Kex::Publish<Kex::KillHumanEventArgs>();
  w.RunFor(0.25f);
  TovikFrameWork::UITweenScale* tip = view->TipsTween();
  EXPECT_TRUE(tip->Enabled());
  EXPECT_GT(tip->Owner().GetTransform().LocalScale().x, 0.0f) << "the tip did not play";
  EXPECT_TRUE(tip->Owner().GetComponent<engine::UiImage>()->GetSprite().IsEmpty());

  // Effects without templates are skipped with an error; the start without a player too.
  Kex::Publish<Kex::GoldGetEventArgs>(2);
  Kex::Publish<Kex::LevelScoreAddEventArgs>(5);
  w.RunFor(0.5f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no coin template"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no score template"));
  view->GameStart();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no player"));
}

// Drawn offscreen over the battle scene: the loading overlay, the start screen, a run with its
// display busy, and the countdown each look different (KEEP_SHOTS=DIR keeps them for a look).
TEST(MainViewLook, LoadingStartScreenRunAndCountdownAreDrawnAndDistinct) {
  auto context = testsupport::MakeHiddenContext(540, 960);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  testsupport::TempDir data;
  testsupport::TempDir shots;
  Brindle::RunSettings settings;
  settings.screenshotDir = shots.Path().string();
  settings.screenshotEvery = 1;
  const Brindle::ScreenshotWriter due(shots.Path(), 1);
  MainView* view = nullptr;
  testsupport::LevelRun level(data.Path(), settings, 7,
                              [&](engine::World& world) { view = BootMainView(world); });
  ASSERT_EQ(level.Problem(), "");
  ASSERT_NE(view, nullptr);
  std::vector<std::string> moments;
  auto shoot = [&](const char* what) {
    level.Frame(&renderer, &due);
    moments.emplace_back(what);
  };
  // Faded in (0.3 s) and still loading (0.5 s).
  for (int i = 0; i < 20; ++i) level.Frame();
  ASSERT_TRUE(view->IsLoading());
  shoot("loading");
  while (view->IsLoading()) level.Frame();
  for (int i = 0; i < 30; ++i) level.Frame();
  shoot("start screen");
  view->GameStart();
  TovikFrameWork::GlobalSettings::Instance()->Game().InvincibleNum = 3;
  for (int i = 0; i < 40; ++i) level.Frame();
  Kex::Publish<Kex::GoldGetEventArgs>(5);
  Kex::Publish<Kex::LevelScoreAddEventArgs>(500);
  Kex::Publish<Kex::KillHumanEventArgs>();
  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(std::make_shared<Brindle::CrazyBuffInf>(true, true, 5.0f));
  for (int i = 0; i < 20; ++i) level.Frame();
  shoot("run");
  view->CountDownStart(nullptr);
  for (int i = 0; i < 90; ++i) level.Frame();
  shoot("countdown");

  if (const char* keep = std::getenv("KEEP_SHOTS")) {
    std::filesystem::copy(
        shots.Path(), keep,
        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  }
  std::vector<engine::Image> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(shots.Path())) {
    engine::Image image;
    ASSERT_TRUE(engine::ReadPng(entry.path(), image)) << entry.path();
    pictures.push_back(std::move(image));
  }
  ASSERT_EQ(pictures.size(), moments.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_GT(testsupport::ShareChanged(pictures[i], pictures[j]), 0.01)
          << "two pictures look alike (" << i << ", " << j << ")";
    }
  }
}

}  // namespace
