/*
 * Drives the start screen and heads-up display from game events. OnOpen subscribes and starts the
 * loading bar; BattleStart sets the bar's cap to its end value, after which OnUpdate can reach
 * LoadingEnd and show the menu. Refresh copies level, gold and the crazy target from the settings
 * and the player, and OnUpdate eases the crazy bar towards that target. Coins and score pop-ups
 * come from pools and are handed back by timers. Delayed callbacks hold the form by handle, except
 * the crazy phase's ticker, which is removed on close and on destruction.
 */
#include "ui/MainView.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "appfw/base/Timer.h"
#include "appfw/event/EventComponent.h"
#include "appfw/ui/UiFormHandle.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/AppInfo.h"
#include "engine/scene/Clone.h"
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
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/CrazyBuffInf.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameMaster.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"
#include "tween/TweenManager.h"
#include "ui/ButtonRebound.h"
#include "ui/UIExtension.h"

namespace Brindle {
namespace {

// Seconds from CountDownStart to each figure's pop-up, and of one pop-up.
constexpr float CountThreeAt = 0.3f;
constexpr float CountTwoAt = 1.2f;
constexpr float CountOneAt = 2.0f;
// With starts at 0.3, 1.2 and 2.0 s, a pop of 0.8 s lets each figure grow to about full size
// before the next one replaces it, and the last ends near 2.8 s.
constexpr float CountPopSeconds = 0.8f;
// The crazy bar eases up only while it is further than this below its target.
constexpr float CrazyEaseGap = 0.05f;
// The level caption's place for the build that moves it.
constexpr engine::Vec2 MovedCaptionPosition{0.0f, 341.0f};

// An unassigned or destroyed object is skipped, so a layout may leave parts out.
void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

template <class T>
void SetActive(const engine::Handle<T>& component, bool active) {
  if (T* c = component.Get()) c->Owner().SetActive(active);
}

void SetFill(const engine::Handle<engine::UiImage>& image, float amount) {
  if (engine::UiImage* i = image.Get()) i->SetFillAmount(amount);
}

bool IsRunning() {
  // Without a game master the game counts as not running.
  const GameMaster* master = GameMaster::Instance();
  return master != nullptr && master->CurGameState() == EnumGameState::Runing;
}

// The payload of a gold or score event as a whole number; false when it carries none.
bool PayloadAsInt(const std::any& payload, int& out) {
  // any_cast matches the stored type exactly and converts nothing, so each accepted number type
  // needs its own branch. Fractions are cut towards zero: 2.9 gives 2.
  if (const int* i = std::any_cast<int>(&payload)) {
    out = *i;
  } else if (const float* f = std::any_cast<float>(&payload)) {
    out = static_cast<int>(*f);
  } else if (const double* d = std::any_cast<double>(&payload)) {
    out = static_cast<int>(*d);
  } else if (const std::int64_t* l = std::any_cast<std::int64_t>(&payload)) {
    out = static_cast<int>(*l);
  } else {
    return false;
  }
  return true;
}

// The oldest idle effect of a pool; the pool is not empty.
template <class T>
T* TakeFirst(std::vector<T*>& pool) {
  T* first = pool.front();
  // Erasing at the front keeps the others in order but shifts them all, so the cost grows with the
  // pool.
  pool.erase(pool.begin());
  return first;
}

// A copy of an effect template under its parent; null, logged naming the form, when the layout
// lacks either.
engine::SceneObject* CopyUnder(const engine::Handle<engine::SceneObject>& effectTemplate,
                               const engine::Handle<engine::SceneObject>& parent,
                               const engine::SceneObject& form, const char* what) {
  engine::SceneObject* source = effectTemplate.Get();
  engine::SceneObject* under = parent.Get();
  if (source == nullptr || under == nullptr) {
    engine::Log::Error("MainView: the form " + form.Name() + " has no " + what + " template or " + what +
                       " parent");
    return nullptr;
  }
  return &engine::Instantiate(*source, *under);
}

template <class Event>
const std::any& PayloadOf(appfw::GameEventArgs& args) {
  // The cast is unchecked: the caller must name the event class that belongs to the id its handler
  // was subscribed under.
  return static_cast<Event&>(args).UserData();
}

}  // namespace

MainView::MainView() = default;
MainView::~MainView() = default;

void MainView::Reflect(engine::FieldVisitor& v) {
  UiForm::Reflect(v);
  engine::Field(v, "m_mainView", m_mainView);
  engine::Field(v, "m_goLoadingMask", m_goLoadingMask);
  engine::Field(v, "m_sliLoading", m_sliLoading);
  engine::Field(v, "m_sliTarget", m_sliTarget);
  engine::Field(v, "m_goCurrency", m_goCurrency);
  engine::Field(v, "m_btnStart", m_btnStart);
  engine::Field(v, "m_txtLevel", m_txtLevel);
  engine::Field(v, "m_mask", m_mask);
  engine::Field(v, "m_txtCurrency", m_txtCurrency);
  engine::Field(v, "m_scoreSprite", m_scoreSprite);
  engine::Field(v, "m_tweenTips", m_tweenTips);
  engine::Field(v, "m_goldGetEfxRoot", m_goldGetEfxRoot);
  engine::Field(v, "m_goldClone", m_goldClone);
  engine::Field(v, "m_scoreClone", m_scoreClone);
  engine::Field(v, "m_scoreAddEfxRoot", m_scoreAddEfxRoot);
  engine::Field(v, "m_crazy", m_crazy);
  engine::Field(v, "m_crazyBuffVal", m_crazyBuffVal);
  engine::Field(v, "CountTime3", CountTime3);
  engine::Field(v, "CountTime2", CountTime2);
  engine::Field(v, "CountTime1", CountTime1);
  engine::Field(v, "m_btnSettings", m_btnSettings);
}

engine::SceneObject* MainView::MainRoot() const {
  return m_mainView.Get();
}
engine::SceneObject* MainView::LoadingMask() const {
  return m_goLoadingMask.Get();
}
engine::Slider* MainView::LoadingSlider() const {
  return m_sliLoading.Get();
}
engine::UiImage* MainView::CrazyBar() const {
  return m_sliTarget.Get();
}
engine::SceneObject* MainView::Currency() const {
  return m_goCurrency.Get();
}
engine::SceneObject* MainView::StartButton() const {
  return m_btnStart.Get();
}
engine::SceneObject* MainView::SettingsButton() const {
  return m_btnSettings.Get();
}
engine::Text* MainView::LevelText() const {
  return m_txtLevel.Get();
}
engine::UiImage* MainView::Mask() const {
  return m_mask.Get();
}
engine::Text* MainView::CurrencyText() const {
  return m_txtCurrency.Get();
}
TovikFrameWork::UITweenScale* MainView::TipsTween() const {
  return m_tweenTips.Get();
}
engine::SceneObject* MainView::Crazy() const {
  return m_crazy.Get();
}
engine::UiImage* MainView::CrazyBuffVal() const {
  return m_crazyBuffVal.Get();
}
// Null stands both for a figure outside 1 to 3 and for a text the layout lacks, so callers need
// one test.
engine::Text* MainView::CountTime(int figure) const {
  switch (figure) {
    case 3:
      return CountTime3.Get();
    case 2:
      return CountTime2.Get();
    case 1:
      return CountTime1.Get();
    default:
      return nullptr;
  }
}

void MainView::OnInit(const appfw::UserData& userData) {
  UiForm::OnInit(userData);
  if (const appfw::UiFormHandle* handle = UiFormHandle()) serid = handle->SerialId();
  // Rebuilt from empty, since entry i must stay the size of picture i: PlayKillTips uses one index
  // for both lists.
  m_tipSizes.clear();
  for (const engine::Sprite& sprite : m_scoreSprite) m_tipSizes.push_back(sprite.NativeSize());
  // A layout cannot author a component switched off: the tip waits here for the first kill.
  if (TovikFrameWork::UITweenScale* tip = m_tweenTips.Get()) tip->SetEnabled(false);
  // Listeners are added, not replaced, so without this test a second OnInit would make one press
  // act twice.
  if (m_buttonsBound) return;
  m_buttonsBound = true;
  // A button with the press animation runs its action when the animation ends; a plain one at
  // once.
  auto bind = [this](const engine::Handle<engine::SceneObject>& object, const char* field,
                     void (MainView::*action)()) {
    engine::SceneObject* o = object.Get();
    engine::Button* button = o != nullptr ? o->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr) {
      engine::Log::Error("MainView: the form " + Owner().Name() + " has no button in " + field);
      return;
    }
    if (ButtonRebound* rebound = o->GetComponent<ButtonRebound>()) {
      // The action hangs on onClick alone; adding it to the button's click as well would run it at
      // the press and again when the animation ends.
      rebound->onClick.AddListener([this, action] { (this->*action)(); });
      button->OnClick().AddListener([rebound = engine::Handle<ButtonRebound>(rebound)] {
        if (rebound) rebound->btnClick();
      });
    } else {
      button->OnClick().AddListener([this, action] { (this->*action)(); });
    }
  };
  bind(m_btnStart, "m_btnStart", &MainView::GameStart);
  bind(m_btnSettings, "m_btnSettings", &MainView::OpenSettings);
}

void MainView::OnOpen(const appfw::UserData& userData) {
  UiForm::OnOpen(userData);
  // Comes before the loading starts, because the BattleStart event is what sets the cap to the
  // value at which loading ends.
  Subscribe(true);
  SetActive(m_mainView, true);
  Loading(true);
}

void MainView::OnClose(bool isShutdown, const appfw::UserData& userData) {
  appfw::UiFormLogic::OnClose(isShutdown, userData);
  Subscribe(false);
  // The ticker calls back into this form; a closed form must not be reached from it.
  RemoveBuffTimer();
}

void MainView::OnDestroyed() {
  // After a normal close both calls do nothing, as m_subscribed is false and BuffTimerId is 0.
  // They matter for a form destroyed while still open.
  Subscribe(false);
  RemoveBuffTimer();
  UiForm::OnDestroyed();
}

void MainView::Subscribe(bool on) {
  appfw::EventComponent* bus = GameEntry::Event();
  // Asking for the state already held changes nothing, so no handler is added twice or removed
  // twice.
  if (on == m_subscribed) return;
  if (bus == nullptr) {
    if (on) engine::Log::Error("MainView: no event bus; the view will not follow the game");
    // With the bus gone there is nothing to leave; the cleared flag lets a later open subscribe
    // again.
    m_subscribed = false;
    return;
  }
  m_subscribed = on;
  using appfw::EventHandler;
  // One table serves both directions, so an event added here is also unsubscribed. The handlers
  // are built anew on each call, which relies on two bindings of the same method and object
  // comparing equal.
  const std::pair<int, EventHandler> handlers[] = {
      {Kex::battleStartEventArgs::EventId, EventHandler::Bind<&MainView::BattleStart>(this)},
      {Kex::BattleEndEventArgs::EventId, EventHandler::Bind<&MainView::BattleEnd>(this)},
      {Kex::TargetNumChangeEventArgs::EventId, EventHandler::Bind<&MainView::BattleDataChange>(this)},
      {Kex::KillHumanEventArgs::EventId, EventHandler::Bind<&MainView::KillHuman>(this)},
      {Kex::GoldGetEventArgs::EventId, EventHandler::Bind<&MainView::CoinGet>(this)},
      {Kex::LevelScoreAddEventArgs::EventId, EventHandler::Bind<&MainView::ScoreAdd>(this)},
      {Kex::CrazyBuffChangeEventArgs::EventId, EventHandler::Bind<&MainView::CrazyStatusChange>(this)},
  };
  for (const auto& [id, handler] : handlers) {
    if (on) {
      bus->Subscribe(id, handler);
    } else {
      bus->Unsubscribe(id, handler);
    }
  }
}

void MainView::BattleStart(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& /*args*/) {
  Refresh();
  // Loading(true) had set the cap to constloadingval. Raising it to the end value lets the
  // following updates carry the bar to LoadingEnd.
  loadingval = constLoadendval;
}

void MainView::BattleEnd(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& /*args*/) {
  Loading(true);
}

void MainView::BattleDataChange(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& /*args*/) {
  Refresh();
}

void MainView::KillHuman(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& /*args*/) {
  PlayKillTips();
}

void MainView::CoinGet(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& args) {
  int num = 0;
  if (!PayloadAsInt(PayloadOf<Kex::GoldGetEventArgs>(args), num)) {
    engine::Log::Warning("MainView: a gold event without a number of coins; no coin flies");
    return;
  }
  PlayGoldEfx(num);
}

void MainView::ScoreAdd(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& args) {
  int score = 0;
  if (!PayloadAsInt(PayloadOf<Kex::LevelScoreAddEventArgs>(args), score)) {
    engine::Log::Warning("MainView: a score event without a score; nothing pops up");
    return;
  }
  PlayScoreAddEfx(score);
}

void MainView::CrazyStatusChange(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& args) {
  const std::any& payload = PayloadOf<Kex::CrazyBuffChangeEventArgs>(args);
  // The payload must hold exactly a shared_ptr to a non-const CrazyBuffInf. The cast can fail, and
  // a successful one can still yield an empty pointer, hence the two tests.
  const auto* inf = std::any_cast<std::shared_ptr<CrazyBuffInf>>(&payload);
  if (inf == nullptr || *inf == nullptr) {
    engine::Log::Error(
        "MainView: a crazy-buff event without its CrazyBuffInf; the indicator is left as it is");
    return;
  }
  EnterCrazyBuff(**inf);
}

void MainView::Loading(bool isLoading) {
  if (!isLoading) {
    // Does not end the loading by itself: it only raises the cap, and OnUpdate fills the rest over
    // the next frames.
    loadingval = constLoadendval;
    return;
  }
  SetActive(m_goLoadingMask, true);
  curloadingval = 0.0f;
  loadingval = constloadingval;
  m_isLoading = true;
}

void MainView::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  if (m_isLoading) {
    // The blend from 0 to the cap, so the progress never passes the cap (nor goes below 0).
    const float t = loadingval > 0.0f ? (curloadingval + elapseSeconds) / loadingval : 1.0f;
    // The cap cancels out, so progress grows by the elapsed seconds until it is held there. With a
    // cap of 2 and progress of 0.5, a frame of 0.1 s gives t = 0.3 and progress 0.6.
    curloadingval = engine::math::Lerp(0.0f, loadingval, t);
    // Divided by the end value rather than the current cap, so the bar does not jump back when the
    // cap is raised.
    if (engine::Slider* slider = m_sliLoading.Get()) slider->SetValue(curloadingval / constLoadendval);
    if (curloadingval >= constLoadendval) LoadingEnd();
  }
  // The bar climbs by 1 per second and covers the last 0.05 in one step: from 0.2 towards 0.5 it
  // eases to about 0.45, then jumps. A falling target makes the difference negative and is taken
  // over at once.
  if (curCrazyTargetVal - curCrazyVal > CrazyEaseGap) {
    // The clamp keeps the eased value at 1 at most, even when the target lies further above it.
    curCrazyVal = std::clamp(curCrazyVal + elapseSeconds, 0.0f, 1.0f);
    SetFill(m_sliTarget, curCrazyVal);
  } else {
    curCrazyVal = curCrazyTargetVal;
    SetFill(m_sliTarget, curCrazyTargetVal);
  }
}

void MainView::LoadingEnd() {
  if (engine::AppInfo::Version() == "1.0.0") SetActive(m_goCurrency, false);
  SetActive(m_btnStart, true);
  SetActive(m_btnSettings, true);
  SetActive(m_txtLevel, true);
  SetActive(m_mainView, true);
  // Stops OnUpdate from calling this method again until Loading(true) starts another load.
  m_isLoading = false;
  SetActive(m_goLoadingMask, false);

  if (const auto& settings = TovikFrameWork::GlobalSettings::Instance();
      settings && !settings->Game().GetBool("FirstEnterMenu")) {
    // The flag is written only while it is still unset, so later loads skip the store. An
    // exception is caught here because the interstitial below must still get its turn.
    try {
      settings->Game().SetBool("FirstEnterMenu", true);
    } catch (const std::exception& e) {
      // The flag is set in memory; the next write of the settings file stores it.
      engine::Log::Error(std::string("MainView: FirstEnterMenu could not be stored: ") + e.what());
    }
  }

  if (ShowAD_Interstitial) {
    // The request is used up before the bridge is looked for, so a missing bridge drops this
    // advertisement instead of carrying it over to the next load.
    ShowAD_Interstitial = false;
    if (Platform* sdk = GameEntry::SDK()) {
      sdk->ShowAD(
          AdsType::AT_Interstitial, "MainView-Interstitial", [] {}, [] {}, 0, 0);
    } else {
      engine::Log::Warning("MainView: no native bridge; the interstitial is skipped");
    }
  }
}

// Brings the labels, the mask and the crazy bar in line with the current settings and game state.
// It keeps no record of earlier calls, so any event that changes one of these can simply call it
// again.
void MainView::Refresh() {
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  const bool running = IsRunning();
  if (settings) {
    if (engine::Text* level = m_txtLevel.Get()) {
      level->SetText("第" + std::to_string(settings->Game().CurLevel) + "关");
    }
    if (engine::Text* gold = m_txtCurrency.Get()) {
      const std::int32_t goldNum = settings->Game().GetInt("GoldNum");
      // Only the display stops at 0; a negative amount stays as it is in the settings.
      gold->SetText(goldNum < 0 ? std::string("0") : std::to_string(goldNum));
    }
  }
  if (engine::UiImage* bar = m_sliTarget.Get()) {
    // The parent is switched rather than the image, so whatever is grouped with the bar appears
    // and disappears with it.
    if (engine::SceneObject* group = bar->Owner().Parent()) group->SetActive(running);
  }
  if (engine::AppInfo::Version() == "1.0.2") {
    if (engine::Text* level = m_txtLevel.Get()) {
      if (auto* rect = level->Owner().GetComponent<engine::RectTransform>()) {
        // Anchors and pivot come before the position, because an anchored position is measured
        // relative to them.
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition(MovedCaptionPosition);
      }
    }
  }
  SetActive(m_mask, !running);
  if (running) {
    const EntityManager* entities = EntityManager::Instance();
    const Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
    const int invincible = settings ? settings->Game().InvincibleNum : 0;
    if (player == nullptr || invincible <= 0) {
      // A target of carried ÷ 0 would be infinite or NaN and stick the bar.
      engine::Log::Warning("MainView: no player or no InvincibleNum; the crazy bar stays where it is");
      return;
    }
    // Both sides are converted first, as integer division would give 0 for every partial count. A
    // TargetNum of 3 with an InvincibleNum of 12 gives 0.25, which OnUpdate then eases towards.
    curCrazyTargetVal = static_cast<float>(player->TargetNum()) / static_cast<float>(invincible);
  } else {
    SetFill(m_sliTarget, 0.0f);
  }
}

void MainView::GameStart() {
  GameMaster* master = GameMaster::Instance();
  EntityManager* entities = EntityManager::Instance();
  Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
  // Both are checked before anything changes, so a failed start leaves the buttons on screen and
  // the stage untouched.
  if (master == nullptr || player == nullptr) {
    engine::Log::Error("MainView: start pressed with no player in the scene; nothing starts");
    return;
  }
  master->ChangeStage(EnumGameState::Runing);
  player->moveController.SetClick();
  player->StartGame();
  SetActive(m_btnStart, false);
  SetActive(m_btnSettings, false);
  SetActive(m_txtLevel, false);
  if (Platform* sdk = GameEntry::SDK())
    sdk->ShowAD(AdsType::AT_Banner_Bottom, "BattleObjRoot", nullptr, nullptr, 0, 0);
  // Must follow ChangeStage, since Refresh picks the mask and the crazy bar's visibility by the
  // current game state.
  Refresh();
}

void MainView::OpenSettings() {
  UIExtension::OpenUI(GameEntry::UI(), SettingsForm, SettingsGroup, false, false, {});
}

void MainView::RemoveBuffTimer() {
  // Ids above 0 are taken as running timers and 0 means none. The id is cleared even when the
  // timer service is gone, so a stale one is never used later.
  if (BuffTimerId > 0) {
    if (auto* timers = TovikFrameWork::TimerManager::Instance()) timers->Remove(BuffTimerId);
  }
  BuffTimerId = 0;
}

void MainView::EnterCrazyBuff(const CrazyBuffInf& inf) {
  curBuffTime = 0.0f;
  // The previous phase's ticker goes first; two tickers would both advance curBuffTime and the bar
  // would fill too fast.
  RemoveBuffTimer();
  SetActive(m_crazy, inf.IsCrazy);
  // A phase that is not temporary has no countdown: the indicator follows IsCrazy, the fill is
  // emptied and no timer is started.
  if (!inf.IsTemp) {
    SetFill(m_crazyBuffVal, 0.0f);
    return;
  }
  auto* timers = TovikFrameWork::TimerManager::Instance();
  if (timers == nullptr) {
    engine::Log::Error("MainView: no timer service; the crazy phase's countdown is not shown");
    return;
  }
  // Copied because inf belongs to the event's payload, which need not live until the ticks come.
  const float totalTime = inf.TotalTime;
  // The repeat count of 0 keeps the ticker going until RemoveBuffTimer is called. It captures the
  // bare form pointer, so each path that ends the form's use has to remove it.
  BuffTimerId = timers->Add(
      BuffTickInterval,
      [this, totalTime] {
        curBuffTime += BuffTickInterval;
        // Strictly greater, so the full bar is shown for one tick before it goes. With a total of
        // 1 s and a tick of 0.25 s, the fourth tick fills the bar and the fifth hides the
        // indicator.
        if (curBuffTime > totalTime) {
          SetActive(m_crazy, false);
          RemoveBuffTimer();
        }
        // A phase of no length shows as full rather than as a division by zero.
        SetFill(m_crazyBuffVal, totalTime > 0.0f ? curBuffTime / totalTime : 1.0f);
      },
      false, 0);
}

void MainView::PlayKillTips() {
  TovikFrameWork::UITweenScale* tween = m_tweenTips.Get();
  if (tween == nullptr) return;
  // OnInit leaves the tip switched off, so it has to be enabled before it can play.
  tween->SetEnabled(true);
  // Without pictures the tip pops up with the one it has.
  if (!m_scoreSprite.empty()) {
    // Relies on the upper bound of the integer Range being excluded: three pictures give index 0,
    // 1 or 2.
    const auto index =
        static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(m_scoreSprite.size())));
    if (auto* image = tween->Owner().GetComponent<engine::UiImage>()) {
      image->SetSprite(m_scoreSprite[index]);
      // The native size as SetNativeSize gives it, read once: looking the picture up again
      // would build its path on every kill.
      const engine::Vec2 size = index < m_tipSizes.size() ? m_tipSizes[index] : engine::Vec2{};
      // A width or height of 0 is not applied, as it would make the tip vanish; the tip keeps its
      // present size instead.
      if (size.x > 0.0f && size.y > 0.0f) {
        engine::RectTransform& rect = image->GetRectTransform();
        // Axis 0 is the width and axis 1 the height.
        rect.SetSizeWithCurrentAnchors(0, size.x);
        rect.SetSizeWithCurrentAnchors(1, size.y);
      }
    }
  }
  tween->Play();
}

void MainView::PlayGoldEfx(int num) {
  if (num <= 0) return;  // a count of 0 or less would make the timer repeat without end
  auto* timers = TovikFrameWork::TimerManager::Instance();
  if (timers == nullptr) return;
  // The timer fires num times, CoinInterval apart, and each firing launches one coin. The handle
  // covers a form destroyed before the last of them.
  timers->Add(
      CoinInterval,
      [self = engine::Handle<MainView>(this)] {
        if (self) self->LaunchCoin();
      },
      false, num);
}

void MainView::LaunchCoin() {
  TovikFrameWork::UITweenPosition* tween = GetTween();
  if (tween == nullptr) return;
  // Both ends are read at each launch, because a reused coin still carries those of its last
  // flight and the layout may have moved since.
  if (engine::SceneObject* clone = m_goldClone.Get()) tween->Source = clone->GetTransform().Position();
  if (engine::Text* gold = m_txtCurrency.Get()) tween->Target = gold->Owner().GetTransform().Position();
  tween->Owner().SetActive(true);
  tween->Play();
  auto* timers = TovikFrameWork::TimerManager::Instance();
  // The coin returns to the pool after the tween's own duration. Until then it is in no list and
  // is reached by handle, so if the coin or the form is destroyed in flight the callback does
  // nothing.
  timers->Add(
      tween->Duration,
      [self = engine::Handle<MainView>(this), coin = engine::Handle<TovikFrameWork::UITweenPosition>(tween)] {
        if (self && coin) self->RecoverTween(coin.Get());
      },
      false, 1);
}

void MainView::PlayScoreAddEfx(int score) {
  engine::SceneObject* go = GetScoreGo();
  if (go == nullptr) return;
  go->SetActive(true);
  // A reused pop-up still shows its previous number, so the text is set each time; a score of 50
  // reads +50.
  if (auto* text = go->GetComponentInChildren<engine::Text>()) text->SetText("+" + std::to_string(score));
  auto* tween = go->GetComponent<TovikFrameWork::UITweenPosition>();
  // A pop-up without a tween gets a duration of 0 and is handed back as soon as its timer fires.
  const float duration = tween != nullptr ? tween->Duration : 0.0f;
  if (auto* timers = TovikFrameWork::TimerManager::Instance()) {
    timers->Add(
        duration,
        [self = engine::Handle<MainView>(this), popUp = engine::Handle<engine::SceneObject>(go)] {
          if (self && popUp) self->RecoverScoreGo(popUp.Get());
        },
        false, 1);
  }
}

TovikFrameWork::UITweenPosition* MainView::GetTween() {
  // A copy is made only when no idle coin is left, so the number made follows the most coins in
  // flight at once. The pool holds bare pointers, so idle coins must not be destroyed while the
  // form still uses them.
  if (!m_uitweenPools.empty()) return TakeFirst(m_uitweenPools);
  engine::SceneObject* copy = CopyUnder(m_goldClone, m_goldGetEfxRoot, Owner(), "coin");
  if (copy == nullptr) return nullptr;
  // Kept hidden until LaunchCoin has set its start and end; otherwise it would show at the place
  // it was copied to.
  copy->SetActive(false);
  ++m_madeCoins;
  auto* tween = copy->GetComponent<TovikFrameWork::UITweenPosition>();
  if (tween == nullptr) engine::Log::Error("MainView: the coin template carries no UITweenPosition");
  return tween;
}

// To be called once per launch: a coin pooled twice would be handed to two flights at the same
// time.
void MainView::RecoverTween(TovikFrameWork::UITweenPosition* tween) {
  if (tween == nullptr) return;
  // Stopped before it is pooled, so the next flight does not begin with the old one still running.
  tween->Stop();
  tween->Owner().SetActive(false);
  m_uitweenPools.push_back(tween);
}

engine::SceneObject* MainView::GetScoreGo() {
  if (!m_scorePools.empty()) return TakeFirst(m_scorePools);
  engine::SceneObject* copy = CopyUnder(m_scoreClone, m_scoreAddEfxRoot, Owner(), "score");
  if (copy != nullptr) ++m_madeScores;
  // Unlike a new coin, the copy keeps the template's active state; PlayScoreAddEfx activates it in
  // either case.
  return copy;
}

void MainView::RecoverScoreGo(engine::SceneObject* go) {
  if (go == nullptr) return;
  go->SetActive(false);
  m_scorePools.push_back(go);
}

void MainView::CountDownStart(std::function<void()> complete) {
  const engine::Handle<MainView> self(this);
  // The revive waits on `complete`: it runs even when the view or its figure is missing.
  auto pop = [self](int figure, std::function<void()> done) {
    // The form is tested when each timer fires, not when the countdown starts, since it may be
    // destroyed in between.
    if (!self) {
      if (done) done();
      return;
    }
    for (int f = 3; f >= 1; --f) {
      // Shows the wanted figure and hides the other two, which also clears what an earlier pop
      // left on screen.
      if (engine::Text* text = self->CountTime(f)) text->Owner().SetActive(f == figure);
    }
    engine::Text* text = self->CountTime(figure);
    if (text == nullptr) {
      if (done) done();
      return;
    }
    engine::Transform& transform = text->Owner().GetTransform();
    // The tween grows from the current scale, and a figure used in an earlier countdown was left
    // at 1, so without this reset it would not visibly grow.
    transform.SetLocalScale({0, 0, 0});
    tween::Tween scale = tween::TweenManager::Default().ScaleTo(transform, {1, 1, 1}, CountPopSeconds);
    if (done) scale.OnComplete(std::move(done));
  };
  // The three timers all count from this call and do not wait for one another, so a missing figure
  // does not delay the next.
  appfw::Timer::Once(CountThreeAt, [pop] { pop(3, nullptr); });
  appfw::Timer::Once(CountTwoAt, [pop] { pop(2, nullptr); });
  // Only this last pop carries a completion. Normally it runs when the figure has grown, about 2.8
  // s after the call; with the view or the figure missing it runs at once, at about 2.0 s.
  appfw::Timer::Once(CountOneAt, [pop, self, complete = std::move(complete)] {
    pop(1, [self, complete] {
      if (self) {
        // The last figure has no successor to hide it, so it is hidden here, before the game goes
        // on.
        if (engine::Text* one = self->CountTime(1)) one->Owner().SetActive(false);
      }
      if (complete) complete();
    });
  });
}

}  // namespace Brindle
