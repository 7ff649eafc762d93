#include "framework/TweenScale.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace TovikFrameWork {

TweenScale::TweenScale() : Curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

void TweenScale::Reflect(engine::FieldVisitor& v) {
  TweenBase::Reflect(v);
  engine::Field(v, "Source", Source);
  engine::Field(v, "Target", Target);
  engine::Field(v, "Curve", Curve);
}

void TweenScale::OnRun(float progress) {
  const float a = Curve.Evaluate(progress);
  GetTransform().SetLocalScale(Source * (1.0f - a) + Target * a);
}

void TweenScale::OnPlaying() {
  GetTransform().SetLocalScale(IsReverse() ? Target : Source);
}

}  // namespace TovikFrameWork
