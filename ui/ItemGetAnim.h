#pragma once

// An icon that flies from a given world position to where it was placed: SetData gives the
// picture, the start and what to do on arrival, Play starts the flight.

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Sprite.h"

namespace engine {
class UiImage;
}

namespace TovikFrameWork {
class UITweenPosition;
}

namespace Brindle {

class ItemGetAnim : public engine::Component {
 public:
  // The icon's image and the flight's tween, set in the editor. The scene owns both.
  engine::Handle<engine::UiImage> Icon;
  engine::Handle<TovikFrameWork::UITweenPosition> tween;
  // Free for callers to keep track with; nothing here sets it.
  bool IsPlaying = false;

  void Reflect(engine::FieldVisitor& visitor) override;
  // The flight ends where the icon was placed: the tween's target becomes this object's world
  // position.
  void OnCreated() override;

  // Shows `icon`, starts the next flight at the world position `sourcePos` and runs `callback`
  // (may be empty) when it arrives.
  void SetData(engine::Sprite icon, std::function<void()> callback, engine::Vec3 sourcePos);
  // Starts the flight.
  void Play();
  // Hides the icon (deactivates this object).
  void Reset();
};

}  // namespace Brindle
