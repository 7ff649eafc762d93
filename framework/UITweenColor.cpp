#include "framework/UITweenColor.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "framework/UITweenAlpha.h"

namespace TovikFrameWork {

UITweenColor::UITweenColor() : curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

void UITweenColor::Reflect(engine::FieldVisitor& v) {
  TweenBase::Reflect(v);
  engine::Field(v, "source", source);
  engine::Field(v, "target", target);
  engine::Field(v, "curve", curve);
  engine::Field(v, "EffectChild", EffectChild);
  engine::Field(v, "ImageOnly", ImageOnly);
  engine::Field(v, "IncludeUnActive", IncludeUnActive);
}

void UITweenColor::OnInit() {
  mListGraphic = GatherTweenGraphics(Owner(), EffectChild, ImageOnly, IncludeUnActive);
}

void UITweenColor::OnRun(float progress) {
  const float a = curve.Evaluate(progress);
  const float k = 1.0f - a;
  ApplyColor({source.r * k + target.r * a, source.g * k + target.g * a, source.b * k + target.b * a,
              engine::math::Clamp(source.a * k + target.a * a, 0.0f, 1.0f)});
}

void UITweenColor::OnPlaying() {
  ApplyColor(IsReverse() ? target : source);
}

void UITweenColor::ApplyColor(const engine::Color& color) {
  for (const auto& entry : mListGraphic) {
    if (engine::Graphic* graphic = entry.Get()) graphic->SetColor(color);
  }
}

}  // namespace TovikFrameWork
