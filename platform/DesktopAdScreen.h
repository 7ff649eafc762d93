#pragma once

// What the desktop stand-in of the native service shows in place of an advertisement, drawn over
// every form of the game: a full-screen placeholder (a dimmed overlay with a panel naming the
// advertisement, a countdown and a close button) and a thin banner strip along the bottom or top
// edge. Both live in a scene of their own in the current world, made when first needed; without
// a world nothing is shown. Main thread only.

#include <string>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace Brindle {

class DesktopAdScreen {
 public:
  // The scene the placeholders are placed in.
  static constexpr std::string_view SceneName = "DesktopAdStandIn";

  DesktopAdScreen() = default;
  // Leaves what is shown to its world.
  ~DesktopAdScreen();
  DesktopAdScreen(const DesktopAdScreen&) = delete;
  DesktopAdScreen& operator=(const DesktopAdScreen&) = delete;

  // Shows (or keeps showing) the full-screen placeholder with `caption` and `secondsLeft` (shown
  // rounded up; nothing below 0). A press of its close button is remembered for TakeCloseRequest.
  void ShowFullScreen(const std::string& caption, float secondsLeft);
  void HideFullScreen();
  bool FullScreenShown() const;
  // Whether the close button was pressed since the last call.
  bool TakeCloseRequest();

  // Shows the banner strip (at the top edge when `top`, else the bottom).
  void ShowBanner(bool top);
  void HideBanner();
  bool BannerShown() const;

 private:
  engine::Handle<engine::SceneObject> m_fullScreen;
  engine::Handle<engine::Text> m_caption;
  engine::Handle<engine::Text> m_countdown;
  engine::Handle<engine::SceneObject> m_banner;
  std::string m_shownCaption;
  int m_shownSeconds = -1;
  bool m_closeRequested = false;
};

}  // namespace Brindle
