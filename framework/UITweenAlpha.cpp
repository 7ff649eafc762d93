#include "framework/UITweenAlpha.h"

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiImage.h"

namespace TovikFrameWork {
namespace {

template <class T>
std::vector<engine::Handle<engine::Graphic>> Gather(const engine::SceneObject& owner, bool effectChild,
                                                    bool includeUnActive) {
  std::vector<T*> found;
  if (effectChild) {
    owner.GetComponentsInChildren(found, includeUnActive);
  } else {
    owner.GetComponents(found);
  }
  std::vector<engine::Handle<engine::Graphic>> list;
  list.reserve(found.size());
  for (T* graphic : found) list.emplace_back(graphic);
  return list;
}

}  // namespace

std::vector<engine::Handle<engine::Graphic>> GatherTweenGraphics(const engine::SceneObject& owner,
                                                                 bool effectChild, bool imageOnly,
                                                                 bool includeUnActive) {
  return imageOnly ? Gather<engine::UiImage>(owner, effectChild, includeUnActive)
                   : Gather<engine::Graphic>(owner, effectChild, includeUnActive);
}

UITweenAlpha::UITweenAlpha() : curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

void UITweenAlpha::Reflect(engine::FieldVisitor& v) {
  TweenBase::Reflect(v);
  engine::Field(v, "source", source);
  engine::Field(v, "target", target);
  engine::Field(v, "curve", curve);
  engine::Field(v, "EffectChild", EffectChild);
  engine::Field(v, "ImageOnly", ImageOnly);
  engine::Field(v, "IncludeUnActive", IncludeUnActive);
}

void UITweenAlpha::OnInit() {
  mListGraphic = GatherTweenGraphics(Owner(), EffectChild, ImageOnly, IncludeUnActive);
}

void UITweenAlpha::OnRun(float progress) {
  const float a = curve.Evaluate(progress);
  ApplyAlpha(engine::math::Clamp(a * target + source * (1.0f - a), 0.0f, 1.0f));
}

void UITweenAlpha::OnPlaying() {
  ApplyAlpha(IsReverse() ? target : source);
}

void UITweenAlpha::ApplyAlpha(float alpha) {
  for (const auto& entry : mListGraphic) {
    if (engine::Graphic* graphic = entry.Get()) {
      engine::Color c = graphic->GetColor();
      c.a = alpha;
      graphic->SetColor(c);
    }
  }
}

}  // namespace TovikFrameWork
