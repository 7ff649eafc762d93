#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "appfw/event/EventHandler.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Sprite.h"
#include "ui/UiForm.h"

namespace engine {
class SceneObject;
class Slider;
class Text;
class UiImage;
}  // namespace engine

namespace TovikFrameWork {
class UITweenPosition;
class UITweenScale;
}  // namespace TovikFrameWork

namespace Brindle {

class CrazyBuffInf;

// The form that stays open for the whole game ("Main/MainView" in the group "Default"): the
// loading bar while a level is prepared, then the start screen (level caption, gold counter,
// start and settings buttons), and during a run the heads-up display: the crazy bar, the
// countdown of a timed crazy phase, a kill tip per knocked-down human, a coin flying to the gold
// counter per coin gained, a "+score" pop-up per score gain, and the 3-2-1 countdown before a
// revive. It learns about the game only through the game events and the settings asset.
//
// Times are seconds of scaled game time. Flying coins and pop-ups are copies of their templates
// made under the form and pooled; the form owns them through the scene. Main thread only.
class MainView : public UiForm {
 public:
  // The settings popup the settings button opens.
  static constexpr const char* SettingsForm = "Settings/SettingsPopup";
  static constexpr const char* SettingsGroup = "Default";
  // Seconds between two coins of one gain, and between two ticks of a timed crazy phase.
  static constexpr float CoinInterval = 0.1f;
  static constexpr float BuffTickInterval = 0.1f;

  // Serial id of the main view opened last (set when it is initialised); 0 before.
  inline static std::int32_t serid = 0;  // NOLINT(readability-identifier-naming): the game's own name
  // Set when the player goes on to the next level: the next end of loading shows an interstitial.
  inline static bool ShowAD_Interstitial = false;  // NOLINT(readability-identifier-naming)

  MainView();
  ~MainView() override;

  // The layout's references (editor fields).
  void Reflect(engine::FieldVisitor& v) override;

  // Binds the start and settings buttons; stores the serial id.
  void OnInit(const appfw::UserData& userData) override;
  // Fade-in, the seven handlers subscribed, the display shown, loading started.
  void OnOpen(const appfw::UserData& userData) override;
  // The handlers unsubscribed and the crazy-phase ticker removed.
  void OnClose(bool isShutdown, const appfw::UserData& userData) override;
  // The loading bar and the easing of the crazy bar.
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnDestroyed() override;

  // Event handlers (subscribed in this order).
  void BattleStart(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void BattleEnd(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void BattleDataChange(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void KillHuman(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void CoinGet(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void ScoreAdd(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void CrazyStatusChange(const appfw::EventSender& sender, appfw::GameEventArgs& args);

  // True: the overlay up, progress back to 0 and the bar climbing to 90%. False: the bar may
  // complete.
  void Loading(bool isLoading);
  // The start screen: caption and start button shown, the overlay hidden, a due interstitial.
  void LoadingEnd();
  // Level caption, gold counter, crazy bar and mask from the settings and the game state.
  void Refresh();
  // The start button: the run begins from the pointer's current position.
  void GameStart();
  // A crazy phase began or ended; a timed one counts its time on the buff fill.
  void EnterCrazyBuff(const CrazyBuffInf& inf);
  // A random kill picture pops up.
  void PlayKillTips();
  // `num` coins fly to the gold counter, CoinInterval apart, the first one CoinInterval from now.
  void PlayGoldEfx(int num);
  // A "+score" pop-up.
  void PlayScoreAddEfx(int score);
  // Opens the settings popup (one instance).
  void OpenSettings();

  // Pools, first in first out; they never shrink.
  TovikFrameWork::UITweenPosition* GetTween();
  void RecoverTween(TovikFrameWork::UITweenPosition* tween);
  engine::SceneObject* GetScoreGo();
  void RecoverScoreGo(engine::SceneObject* go);

  // 3, 2 and 1 pop up at 0.3, 1.2 and 2.0 s; 2.8 s after the call the 1 hides and `complete`
  // (which may be empty) runs.
  void CountDownStart(std::function<void()> complete);

  // Inspection.
  bool IsLoading() const { return m_isLoading; }
  float LoadingProgress() const { return curloadingval; }
  float LoadingCap() const { return loadingval; }
  float CrazyTarget() const { return curCrazyTargetVal; }
  float CrazyShown() const { return curCrazyVal; }
  std::int32_t BuffTimer() const { return BuffTimerId; }
  float BuffTime() const { return curBuffTime; }
  std::size_t IdleCoins() const { return m_uitweenPools.size(); }
  std::size_t IdleScores() const { return m_scorePools.size(); }
  // Coins and pop-ups made so far (in flight and idle).
  std::size_t MadeCoins() const { return m_madeCoins; }
  std::size_t MadeScores() const { return m_madeScores; }

  // The layout's objects; null when the layout lacks them. The form owns them.
  engine::SceneObject* MainRoot() const;
  engine::SceneObject* LoadingMask() const;
  engine::Slider* LoadingSlider() const;
  engine::UiImage* CrazyBar() const;
  engine::SceneObject* Currency() const;
  engine::SceneObject* StartButton() const;
  engine::SceneObject* SettingsButton() const;
  engine::Text* LevelText() const;
  engine::UiImage* Mask() const;
  engine::Text* CurrencyText() const;
  TovikFrameWork::UITweenScale* TipsTween() const;
  engine::SceneObject* Crazy() const;
  engine::UiImage* CrazyBuffVal() const;
  engine::Text* CountTime(int figure) const;

 private:
  void Subscribe(bool on);
  void LaunchCoin();
  void RemoveBuffTimer();

  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  engine::Handle<engine::SceneObject> m_mainView;
  engine::Handle<engine::SceneObject> m_goLoadingMask;
  engine::Handle<engine::Slider> m_sliLoading;
  engine::Handle<engine::UiImage> m_sliTarget;
  engine::Handle<engine::SceneObject> m_goCurrency;
  engine::Handle<engine::SceneObject> m_btnStart;
  engine::Handle<engine::Text> m_txtLevel;
  engine::Handle<engine::UiImage> m_mask;
  engine::Handle<engine::Text> m_txtCurrency;
  std::vector<engine::Sprite> m_scoreSprite;
  engine::Handle<TovikFrameWork::UITweenScale> m_tweenTips;
  engine::Handle<engine::SceneObject> m_goldGetEfxRoot;
  engine::Handle<engine::SceneObject> m_goldClone;
  engine::Handle<engine::SceneObject> m_scoreClone;
  engine::Handle<engine::SceneObject> m_scoreAddEfxRoot;
  engine::Handle<engine::SceneObject> m_crazy;
  engine::Handle<engine::UiImage> m_crazyBuffVal;
  engine::Handle<engine::Text> CountTime3;
  engine::Handle<engine::Text> CountTime2;
  engine::Handle<engine::Text> CountTime1;
  std::vector<TovikFrameWork::UITweenPosition*> m_uitweenPools;
  std::vector<engine::SceneObject*> m_scorePools;
  bool m_isLoading = false;
  float loadingval = 0.0f;
  float constloadingval = 0.45f;
  float constLoadendval = 0.5f;
  float curloadingval = 0.0f;
  float curCrazyTargetVal = 0.0f;
  float curCrazyVal = 0.0f;
  std::int32_t BuffTimerId = 0;
  float curBuffTime = 0.0f;
  // NOLINTEND(readability-identifier-naming)

  // Not of the game's design: the settings button of the start screen.
  engine::Handle<engine::SceneObject> m_btnSettings;
  std::vector<engine::Vec2> m_tipSizes;  // native sizes of m_scoreSprite, read at initialisation
  std::size_t m_madeCoins = 0;
  std::size_t m_madeScores = 0;
  bool m_subscribed = false;
  bool m_buttonsBound = false;
};

}  // namespace Brindle
