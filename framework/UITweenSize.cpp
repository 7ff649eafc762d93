#include "framework/UITweenSize.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace TovikFrameWork {

UITweenSize::UITweenSize() : curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

void UITweenSize::Reflect(engine::FieldVisitor& v) {
  TweenBase::Reflect(v);
  engine::Field(v, "source", source);
  engine::Field(v, "target", target);
  engine::Field(v, "curve", curve);
}

void UITweenSize::OnRun(float progress) {
  const float a = curve.Evaluate(progress);
  ApplySize(source * (1.0f - a) + target * a);
}

void UITweenSize::OnPlaying() {
  ApplySize(IsReverse() ? target : source);
}

void UITweenSize::ApplySize(const engine::Vec3& size) {
  if (engine::RectTransform* rect = rectTransform()) rect->SetSizeDelta({size.x, size.y});
}

}  // namespace TovikFrameWork
