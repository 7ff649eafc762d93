#pragma once

#include <utility>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/scene/Handle.h"
#include "framework/TweenBase.h"

namespace engine {
class Graphic;
class SceneObject;
}  // namespace engine

namespace TovikFrameWork {

// Tweens the alpha of a list of UI graphics, leaving their colour channels alone. The blended
// alpha is held to 0..1 (a curve that overshoots cannot push it out); the start value applied by
// a start is written as it stands. The list is gathered at creation and on every Init: the
// images (or with ImageOnly false every graphic) of the object, or with EffectChild of the
// object and its descendants, inactive ones only with IncludeUnActive. Entries whose graphic has
// been destroyed are skipped.
class UITweenAlpha : public TweenBase {
 public:
  UITweenAlpha();

  float source = 0.0f;
  float target = 1.0f;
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
  void ApplyAlpha(float alpha);

  std::vector<engine::Handle<engine::Graphic>> mListGraphic;
};

// Gathers the graphic list of a graphic tween on `owner` (see UITweenAlpha).
std::vector<engine::Handle<engine::Graphic>> GatherTweenGraphics(const engine::SceneObject& owner,
                                                                 bool effectChild, bool imageOnly,
                                                                 bool includeUnActive);

}  // namespace TovikFrameWork
