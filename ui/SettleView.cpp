/*
 * Fills the form shown when a run ends and turns its buttons into one follow-up step. OnInit hooks
 * the buttons up; OnOpen clears the two press flags, takes the run's data and calls Refresh, which
 * fills the win or the fail part. NextLevel and Restart set m_acted, start the closing fade and
 * hand over to LevelManager. Reborn sets m_videoRequested instead and waits for the rewarded
 * video: success goes through OnRevived to the main view's countdown, failure clears the flag.
 * TakePress reads both flags, so a step under way blocks the other buttons.
 */
#include "ui/SettleView.h"

#include <any>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormHandle.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/LevelManager.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"
#include "ui/ButtonRebound.h"
#include "ui/MainView.h"

namespace Brindle {
namespace {

// Key of the stored gold total. RefreshWin reads and writes under it, so a changed key would leave
// totals already saved unread.
constexpr std::string_view GoldKey = "GoldNum";

std::string TextOf(const engine::Handle<engine::Text>& text) {
  const engine::Text* shown = text.Get();
  return shown != nullptr ? shown->GetText() : std::string();
}

void SetText(const engine::Handle<engine::Text>& text, std::string value) {
  if (engine::Text* shown = text.Get()) shown->SetText(std::move(value));
}

}  // namespace

SettleView::SettleView() = default;
SettleView::~SettleView() = default;

void SettleView::Reflect(engine::FieldVisitor& v) {
  UiForm::Reflect(v);
  engine::Field(v, "m_txtLevel", m_txtLevel);
  engine::Field(v, "m_goMask", m_goMask);
  engine::Field(v, "m_goView", m_goView);
  engine::Field(v, "m_goWin", m_goWin);
  engine::Field(v, "m_goFail", m_goFail);
  engine::Field(v, "m_txtScore", m_txtScore);
  engine::Field(v, "m_txtGold", m_txtGold);
  engine::Field(v, "m_btnNextLevel", m_btnNextLevel);
  engine::Field(v, "m_btnRestart", m_btnRestart);
  engine::Field(v, "m_btnReborn", m_btnReborn);
}

void SettleView::OnInit(const appfw::UserData& userData) {
  UiForm::OnInit(userData);
  // Bound here and not in OnOpen: Bind only adds listeners and removes none, so binding at every
  // opening would pile them up.
  Bind(m_btnNextLevel, "next-level (m_btnNextLevel)", &SettleView::NextLevel);
  Bind(m_btnRestart, "restart (m_btnRestart)", &SettleView::Restart);
  Bind(m_btnReborn, "revive (m_btnReborn)", &SettleView::Reborn);
}

void SettleView::Bind(const engine::Handle<engine::Button>& handle, std::string_view name,
                      void (SettleView::*action)()) {
  engine::Button* button = handle.Get();
  if (button == nullptr) {
    engine::Log::Error("SettleView: the form " + Owner().Name() + " has no " + std::string(name) +
                       " button; that action cannot be pressed");
    return;
  }
  // The listener belongs to the button, not to this form, so it holds a handle and looks the view
  // up at each press; a raw pointer could dangle once the view is destroyed.
  auto run = [self = engine::Handle<SettleView>(this), action] {
    if (SettleView* view = self.Get()) (view->*action)();
  };
  ButtonRebound* rebound = button->Owner().GetComponent<ButtonRebound>();
  if (rebound == nullptr) {
    button->OnClick().AddListener(std::move(run));
    return;
  }
  // With a ButtonRebound the action hangs on that component's onClick, while the button's own
  // click plays the sound and calls btnClick. Adding the action to the button as well would let it
  // bypass the component.
  rebound->onClick.AddListener(std::move(run));
  button->OnClick().AddListener([self = engine::Handle<SettleView>(this), pressed = engine::Handle(rebound)] {
    if (SettleView* view = self.Get()) view->PlayUISound("click");
    if (ButtonRebound* target = pressed.Get()) target->btnClick();
  });
}

void SettleView::OnOpen(const appfw::UserData& userData) {
  UiForm::OnOpen(userData);
  // Hidden until Refresh has data to show, so nothing from an earlier opening is visible
  // meanwhile.
  SetShown(m_goView, false);
  SetShown(m_goMask, false);
  m_videoRequested = false;
  m_acted = false;
  // The pointer form of any_cast yields null on a type mismatch instead of throwing. The match is
  // exact: the opener must pass a std::shared_ptr<SettleViewData>, not a raw pointer or a
  // shared_ptr to const. A null shared_ptr is treated like a missing one.
  if (const auto* data = std::any_cast<std::shared_ptr<SettleViewData>>(&userData);
      data != nullptr && *data) {
    m_data = *data;
  } else {
    engine::Log::Error(
        "SettleView: opened without its SettleViewData; shown as a failed run without a revive");
    m_data = std::make_shared<SettleViewData>();
  }
  // Filled within the opening: a timer with no delay would run its callback at once anyway, and a
  // win's gold must be stored before anything can be pressed.
  Refresh(m_data->isWin);
}

void SettleView::SetShown(const engine::Handle<engine::SceneObject>& object, bool shown) const {
  if (engine::SceneObject* target = object.Get()) target->SetActive(shown);
}

void SettleView::Refresh(bool isWin) {
  SetShown(m_goMask, true);
  SetShown(m_goView, true);
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  // Without a settings asset the caption falls back to level 0; with CurLevel 7 it reads "第7关".
  const int level = settings ? settings->Game().CurLevel : 0;
  SetText(m_txtLevel, "第" + std::to_string(level) + "关");
  if (isWin) {
    RefreshWin();
  } else {
    RefreshFail();
  }
  // Both parts are set each time, so a win following a loss on the same form leaves no fail part
  // showing.
  SetShown(m_goWin, isWin);
  SetShown(m_goFail, !isWin);
}

std::string SettleView::FormatScore(float score) {
  // Infinity and NaN would otherwise come out as the words "inf" and "nan" in the caption.
  if (!std::isfinite(score)) return "0";
  // Fixed notation, shortest digits that read back as the same float: 12.5 stays 12.5.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  // to_chars writes no terminating zero, so the string is built from the range up to `end`.
  return std::string(buffer, end);
}

// Works in double, which holds every 32-bit integer exactly, so the sum cannot overflow before the
// bounds are tested. Gold 100 with score 12.5 gives 100 + 12 = 112; gold -1 with score 550 gives
// 550; gold 100 with score -150.7 gives -50, which returns 0.
std::int32_t SettleView::AddScoreToGold(std::int32_t gold, float score) {
  const double base = gold < 0 ? 0.0 : static_cast<double>(gold);
  const double earned = std::isnan(score) ? 0.0 : std::trunc(static_cast<double>(score));
  const double sum = base + earned;
  // Converting a double outside the integer's range is undefined: such a total stops at its bound.
  if (sum >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (sum <= 0.0) return 0;
  return static_cast<std::int32_t>(sum);
}

// Adds the score to the stored total on every call, so it must run once per won run; a second
// Refresh(true) would pay the same gold again.
void SettleView::RefreshWin() {
  const EntityManager* entities = EntityManager::Instance();
  const Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
  if (player == nullptr) engine::Log::Error("SettleView: no player registered; the won run counts 0");
  const float score = player != nullptr ? player->CurLevelTotalScore : 0.0f;
  const std::string shown = FormatScore(score);
  SetText(m_txtScore, shown);
  SetText(m_txtGold, shown);

  if (const auto& settings = TovikFrameWork::GlobalSettings::Instance()) {
    TovikFrameWork::GameSettings& game = settings->Game();
    const std::int32_t total = AddScoreToGold(game.GetInt(GoldKey), score);
    // A failed save is caught so that it doesn't break off the opening: the win sound still plays
    // and Refresh still goes on to show the win part.
    try {
      game.SetInt(GoldKey, total);
    } catch (const std::exception& error) {
      // The total is kept for this session; the next store that succeeds saves it too.
      engine::Log::Error("SettleView: the gold total " + std::to_string(total) + " could not be saved to " +
                         TovikFrameWork::GlobalSettings::FilePath().string() + ": " + error.what());
    }
  } else {
    engine::Log::Error("SettleView: no settings asset; the won gold is not stored");
  }
  SoundExtension::PlaySound(GameEntry::Sound(), "sound_win");
}

void SettleView::RefreshFail() {
  SoundExtension::PlaySound(GameEntry::Sound(), "sound_lose");
}

// Only tests the flags. The caller sets the one that fits once it is sure to go ahead, which lets
// Reborn give up without blocking the other buttons.
bool SettleView::TakePress() const {
  // One action per opening: a second press (another button during the closing fade, or any
  // button while the revive's video is on) would start a second level load or a revive after a
  // restart.
  return !m_acted && !m_videoRequested;
}

void SettleView::NextLevel() {
  if (!TakePress()) return;
  // Set before Close, because the form lives on through its fade and its buttons could still be
  // pressed.
  m_acted = true;
  SetShown(m_goView, false);
  Close();
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->EnterNextLevel();
  } else {
    engine::Log::Error("SettleView: no level manager; the next level cannot be entered");
  }
  // A static flag, so it outlasts this form; it is raised even when no level manager was found.
  MainView::ShowAD_Interstitial = true;
}

void SettleView::Restart() {
  if (!TakePress()) return;
  m_acted = true;
  SetShown(m_goView, false);
  // The callback is optional, hence the test. It runs before the level is loaded again, so it
  // still acts on the old run.
  if (m_data && m_data->ReStart) m_data->ReStart();
  Close();
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->RestartLevel();
  } else {
    engine::Log::Error("SettleView: no level manager; the level cannot be restarted");
  }
}

void SettleView::Reborn() {
  if (!TakePress()) return;
  Platform* sdk = GameEntry::SDK();
  if (sdk == nullptr) {
    engine::Log::Error("SettleView: no native service; the revive's video cannot be shown");
    // Returns before any flag is set, so restart stays available when no video can be shown.
    return;
  }
  // Set before the call: should the failure callback run inside ShowAD, its reset must come last,
  // or the buttons would stay blocked.
  m_videoRequested = true;
  const engine::Handle<SettleView> self(this);
  // The data of this opening: the revive continues the run that crashed.
  std::shared_ptr<SettleViewData> data = m_data;
  sdk->ShowAD(
      AdsType::AT_RewardVideo, std::string(RewardPlacement),
      [self, data] {
        if (SettleView* view = self.Get()) view->OnRevived(data);
      },
      [self] {
        // The form stays as it was: restart and revive can be pressed again.
        if (SettleView* view = self.Get()) view->m_videoRequested = false;
      },
      0, 0);
}

// Takes the data captured at the press instead of reading m_data, which a later opening replaces.
// m_videoRequested stays set until the next OnOpen; m_acted marks the closing as well.
void SettleView::OnRevived(const std::shared_ptr<SettleViewData>& data) {
  m_acted = true;
  if (MainView* mainView = FindMainView()) {
    mainView->CountDownStart(data ? data->ReBorn : std::function<void()>());
  } else {
    engine::Log::Warning(
        "SettleView: the main view is not open; the revive has no countdown and does not run");
  }
  Close();
}

MainView* SettleView::FindMainView() {
  const appfw::UiComponent* forms = GameEntry::UI();
  const appfw::UiFormHandle* form = forms != nullptr ? forms->GetUiForm(MainView::serid) : nullptr;
  // Null as well when the form under that id has a logic of another type.
  return form != nullptr ? dynamic_cast<MainView*>(form->Logic()) : nullptr;
}

std::string SettleView::LevelText() const {
  return TextOf(m_txtLevel);
}
std::string SettleView::ScoreText() const {
  return TextOf(m_txtScore);
}
std::string SettleView::GoldText() const {
  return TextOf(m_txtGold);
}

}  // namespace Brindle
