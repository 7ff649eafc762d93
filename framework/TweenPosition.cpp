#include "framework/TweenPosition.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace TovikFrameWork {

TweenPosition::TweenPosition() : Curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

void TweenPosition::Reflect(engine::FieldVisitor& v) {
  TweenBase::Reflect(v);
  engine::Field(v, "IsWorldSpace", IsWorldSpace);
  engine::Field(v, "Source", Source);
  engine::Field(v, "Target", Target);
  engine::Field(v, "Curve", Curve);
}

void TweenPosition::OnRun(float progress) {
  const float a = Curve.Evaluate(progress);
  ApplyPosition(Source * (1.0f - a) + Target * a);
}

void TweenPosition::OnPlaying() {
  ApplyPosition(IsReverse() ? Target : Source);
}

void TweenPosition::ApplyPosition(const engine::Vec3& position) {
  if (IsWorldSpace) {
    GetTransform().SetPosition(position);
  } else {
    GetTransform().SetLocalPosition(position);
  }
}

}  // namespace TovikFrameWork
