#include "framework/TweenEuler.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace TovikFrameWork {

TweenEuler::TweenEuler() : Curve(engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f)) {}

void TweenEuler::Reflect(engine::FieldVisitor& v) {
  TweenBase::Reflect(v);
  engine::Field(v, "IsWorldSpace", IsWorldSpace);
  engine::Field(v, "Source", Source);
  engine::Field(v, "Target", Target);
  engine::Field(v, "Curve", Curve);
}

void TweenEuler::OnRun(float progress) {
  const float a = Curve.Evaluate(progress);
  const engine::Vec3 value = Source * (1.0f - a) + Target * a;
  if (IsWorldSpace) {
    GetTransform().SetEulerAngles(value);
  } else {
    GetTransform().SetLocalEulerAngles(value);
  }
}

void TweenEuler::OnPlaying() {
  const engine::Vec3 value = IsReverse() ? Target : Source;
  if (IsWorldSpace) {
    GetTransform().SetEulerAngles(value);
  } else {
    GetTransform().SetLocalEulerAngles(value);
  }
}

}  // namespace TovikFrameWork
