#pragma once

// The result form shown at the end of every run ("Settle/SettleView" in the group "Default",
// opened by the level manager with a SettleViewData). After a win it shows the level, the score
// and the gold earned, adds that gold to the stored total at once and offers the next level;
// after a crash it offers a restart of the same level or a revive paid for by a rewarded video,
// which on success closes the form and runs the main view's countdown before the run goes on.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Handle.h"
#include "game/flow/SettleViewData.h"
#include "ui/UiForm.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace Brindle {

class MainView;

class SettleView : public UiForm {
 public:
  // Placement id of the revive's rewarded video.
  static constexpr std::string_view RewardPlacement = "SettleView-RewardVideo";

  SettleView();
  ~SettleView() override;

  // Editor fields: captions, the dimming overlay, the panel with its win and fail parts, and the
  // three buttons. The form's object owns them all.
  void Reflect(engine::FieldVisitor& v) override;

  // Binds the three buttons to their actions (through a ButtonRebound on the button's object
  // when there is one, so its press animation and press guard apply).
  void OnInit(const appfw::UserData& userData) override;
  // Fades in and fills the panel at once for the run in `userData` (a
  // std::shared_ptr<SettleViewData>): a win stores its gold before anything is pressed.
  void OnOpen(const appfw::UserData& userData) override;

  // Shows the overlay and the panel with the level caption, then the win or the fail part.
  void Refresh(bool isWin);
  // Score and gold texts; adds the score's whole part to "GoldNum" and saves it; "sound_win".
  void RefreshWin();
  // "sound_lose".
  void RefreshFail();

  // Button actions. One runs per opening; each ignores the press while a revive's video is
  // requested and after an action has begun to close the form.
  // Closes the form and enters the next level, with an interstitial after its load.
  void NextLevel();
  // Runs the run's stop callback, closes the form and loads the same level again.
  void Restart();
  // Asks for a rewarded video; when it was watched the form closes and the main view counts
  // down before the revive callback runs. A video that fails leaves the form as it was.
  void Reborn();

  // The open parameter of the current opening; never null once opened.
  const std::shared_ptr<SettleViewData>& Data() const { return m_data; }
  // A revive's video has been asked for and has not failed: presses are ignored.
  bool VideoRequested() const { return m_videoRequested; }
  // The texts as shown (empty before the form is filled, or when the layout lacks them).
  std::string LevelText() const;
  std::string ScoreText() const;
  std::string GoldText() const;

  // The shortest decimal form of a score: 550 → "550", 12.5 → "12.5".
  static std::string FormatScore(float score);
  // `gold` (a missing entry, below 0, counts as 0) plus the whole part of `score`, truncated
  // toward zero; a sum beyond the stored integer's range stops at its bound, and a score that is
  // not a number adds nothing.
  static std::int32_t AddScoreToGold(std::int32_t gold, float score);

 private:
  void Bind(const engine::Handle<engine::Button>& button, std::string_view name,
            void (SettleView::*action)());
  void SetShown(const engine::Handle<engine::SceneObject>& object, bool shown) const;
  void OnRevived(const std::shared_ptr<SettleViewData>& data);
  bool TakePress() const;
  // The open main view, found by the serial id it keeps; null when it is not open.
  static MainView* FindMainView();

  engine::Handle<engine::Text> m_txtLevel;
  engine::Handle<engine::SceneObject> m_goMask;
  engine::Handle<engine::SceneObject> m_goView;
  engine::Handle<engine::SceneObject> m_goWin;
  engine::Handle<engine::SceneObject> m_goFail;
  engine::Handle<engine::Text> m_txtScore;
  engine::Handle<engine::Text> m_txtGold;
  engine::Handle<engine::Button> m_btnNextLevel;
  engine::Handle<engine::Button> m_btnRestart;
  engine::Handle<engine::Button> m_btnReborn;
  std::shared_ptr<SettleViewData> m_data;
  bool m_videoRequested = false;
  bool m_acted = false;  // an action closes the form
};

}  // namespace Brindle
