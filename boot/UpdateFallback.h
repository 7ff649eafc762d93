#pragma once

// What the updatable boot does when the version check or a download fails: a player without a
// network must still be able to play. The failure is shown on the loading page for two seconds;
// then the boot goes on with the resources of the last complete update, or the shipped ones.
// Only when not even those can start the game does the boot stay where it failed.

#include <string>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace Brindle {

class LoadingPage;

// Places a copy of the built-in template at `assetPath` (the build data's loading page or
// force-update popup) under the form manager's instance root, without the form manager; null
// (logged) when it cannot. The scene owns the copy.
engine::SceneObject* PlaceBuiltinForm(const std::string& assetPath);

class UpdateFallback {
 public:
  // Seconds the failure stays on the loading page before the boot goes on.
  static constexpr float ShowSeconds = 2.0f;

  // Shows `message` on `page` (placing a loading page when it is null; the page then belongs to
  // this object until Clear) and starts the wait. False, with nothing shown, when the game has
  // nothing to start with: the caller's procedure then stays as it would without a fallback.
  bool Begin(const std::string& message, LoadingPage* page = nullptr);
  bool Active() const { return m_active; }
  // Counts real seconds; true once the wait is over, after the resources at hand are in use.
  bool Update(float realElapseSeconds);
  // Forgets the wait and destroys the page it placed.
  void Clear();

 private:
  bool m_active = false;
  float m_elapsed = 0.0f;
  engine::Handle<engine::SceneObject> m_placedPage;
};

}  // namespace Brindle
