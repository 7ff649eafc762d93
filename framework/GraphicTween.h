#pragma once

#include <utility>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Reflect.h"
#include "framework/TweenBase.h"

namespace engine {
class Graphic;
class SceneObject;
}  // namespace engine

namespace TovikFrameWork {

// Gathers the graphic list of a graphic tween on `owner`: the images (or with `imageOnly` false
// every graphic) of the object, or with `effectChild` of the object and its descendants, inactive
// ones only with `includeUnActive`.
std::vector<engine::Handle<engine::Graphic>> GatherTweenGraphics(const engine::SceneObject& owner,
                                                                 bool effectChild, bool imageOnly,
                                                                 bool includeUnActive);

// What the tweens of UI graphics share: a blend from `source` to `target` along `curve`, applied
// to a list of graphics gathered at creation and on every Init (GatherTweenGraphics). Entries
// whose graphic has been destroyed are skipped by the tweens that apply the values.
template <class Value>
class GraphicTween : public TweenBase {
 public:
  Value source;
  Value target;
  engine::Curve curve;  // progress 0..1 to blend factor; may overshoot
  bool EffectChild = false;
  bool ImageOnly = true;
  bool IncludeUnActive = false;

  // The graphics the tween drives; code may replace the list that Init built.
  const std::vector<engine::Handle<engine::Graphic>>& ListGraphic() const { return mListGraphic; }
  void ListGraphic(std::vector<engine::Handle<engine::Graphic>> graphics) {
    mListGraphic = std::move(graphics);
  }

  void Reflect(engine::FieldVisitor& v) override {
    TweenBase::Reflect(v);
    engine::Field(v, "source", source);
    engine::Field(v, "target", target);
    engine::Field(v, "curve", curve);
    engine::Field(v, "EffectChild", EffectChild);
    engine::Field(v, "ImageOnly", ImageOnly);
    engine::Field(v, "IncludeUnActive", IncludeUnActive);
  }

 protected:
  GraphicTween(Value from, Value to)
      : source(std::move(from)),
        target(std::move(to)),
        curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

  void OnInit() override {
    mListGraphic = GatherTweenGraphics(Owner(), EffectChild, ImageOnly, IncludeUnActive);
  }

  std::vector<engine::Handle<engine::Graphic>> mListGraphic;
};

}  // namespace TovikFrameWork
