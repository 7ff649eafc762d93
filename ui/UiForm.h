#pragma once

// The base of every UI form's logic. It makes the form fill its group, fades it in when it opens
// or resumes and out when it closes, and keeps the drawing order of every canvas in the form
// consistent with the form's place: the form's canvas draws at group depth + 100 × position in
// the group + its authored order, nested canvases keep their authored offsets from it. Derived
// forms call the base first in every hook they override. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "appfw/ui/UiFormLogic.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace engine {
class Canvas;
class CanvasGroup;
}  // namespace engine

namespace Brindle {

class UiForm : public appfw::UiFormLogic {
 public:
  // Drawing-order steps per position of a form in its group.
  static constexpr int DepthFactor = 100;
  // Seconds of the fade-in on open and resume and of the fade-out on close.
  static constexpr float FadeTime = 0.3f;

  UiForm();
  ~UiForm() override;

  // Close(false).
  void Close();
  // Stops every routine of the form; then fades out over FadeTime and closes, or with
  // `ignoreFade` asks the form manager to close the form at once.
  void Close(bool ignoreFade);
  // Plays a UI sound ("UISounds/{name}.wav") in the group "UISound".
  void PlayUISound(std::string_view soundName);
  // Frame routine: fades the form out over `duration` seconds, then asks GameEntry::UI() to close
  // it.
  engine::Routine CloseCo(float duration);

  // Takes (adding if missing) the canvas, with override sorting on, and the canvas group; makes
  // the form fill its parent; adds a raycaster so the form receives touches.
  void OnInit(const appfw::UserData& userData) override;
  // Alpha to 0, every running routine stopped (a close in progress too), then a fade to 1.
  void OnOpen(const appfw::UserData& userData) override;
  void OnResume() override;
  // Moves every canvas in the form (inactive ones too) by the same amount so that the form's
  // canvas ends at uiGroupDepth + 100 × depthInUIGroup + OriginalDepth().
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

  // The form canvas's drawing order as authored, read at initialisation.
  std::int32_t OriginalDepth() const { return m_originalDepth; }
  // The form canvas's current drawing order (0 before initialisation).
  int Depth() const;

  // The form's canvas and canvas group; null before initialisation. The scene owns them.
  engine::Canvas* CachedCanvas() const;
  engine::CanvasGroup* CanvasGroup() const;

 private:
  void SetOriginalDepth(std::int32_t depth) { m_originalDepth = depth; }
  void FadeIn();

  engine::Handle<engine::Canvas> m_CachedCanvas;
  engine::Handle<engine::CanvasGroup> m_CanvasGroup;
  // Reused by OnDepthChanged so that re-ordering does not allocate; empty between calls.
  std::vector<engine::Canvas*> m_CachedCanvasContainer;
  std::int32_t m_originalDepth = 0;
};

}  // namespace Brindle
