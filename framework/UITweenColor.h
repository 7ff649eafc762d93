#pragma once

#include <utility>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "framework/TweenBase.h"

namespace engine {
class Graphic;
class SceneObject;
}  // namespace engine

namespace TovikFrameWork {

// Tweens the whole colour of a list of UI graphics. The blended alpha is held to 0..1, red,
// green and blue are not; the start value applied by a start is written as it stands. The list
// is gathered as UITweenAlpha's is.
class UITweenColor : public TweenBase {
 public:
  UITweenColor();

  engine::Color source = engine::Color::White();
  engine::Color target = engine::Color::White();
  engine::Curve curve;  // progress 0..1 to blend factor; may overshoot
  bool EffectChild = false;
  bool ImageOnly = true;
  bool IncludeUnActive = false;

  // The graphics the tween drives; code may replace the list that Init built.
  const std::vector<engine::Handle<engine::Graphic>>& ListGraphic() const { return mListGraphic; }
  void ListGraphic(std::vector<engine::Handle<engine::Graphic>> graphics) {
    mListGraphic = std::move(graphics);
  }

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnInit() override;
  void OnRun(float progress) override;
  void OnPlaying() override;

 private:
  void ApplyColor(const engine::Color& color);

  std::vector<engine::Handle<engine::Graphic>> mListGraphic;
};

}  // namespace TovikFrameWork
