#pragma once

#include <tuple>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "framework/TweenBase.h"

namespace TovikFrameWork {

// The blend fields of the transform tweens (position, Euler angles, scale and their UI kin).
struct TransformTweenFields {
  engine::Vec3 Source{0, 0, 0};
  engine::Vec3 Target{0, 0, 0};
  engine::Curve Curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);  // progress 0..1 to blend
                                                                        // factor; may overshoot
 protected:
  static constexpr const char* Names[3] = {"Source", "Target", "Curve"};
  auto BlendFields() { return std::tie(Source, Target, Curve); }
};

// The same three fields of the size tween, which names them in lower case.
struct SizeTweenFields {
  engine::Vec3 source{0, 0, 0};
  engine::Vec3 target{0, 0, 0};
  engine::Curve curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);  // progress 0..1 to blend
                                                                        // factor; may overshoot
 protected:
  static constexpr const char* Names[3] = {"source", "target", "curve"};
  auto BlendFields() { return std::tie(source, target, curve); }
};

// What the 3-vector tweens share: a blend from the source to the target along the curve (which
// may overshoot: the value is then extrapolated), handed to Apply on every step, and the start
// value (the target when reversed) handed to it on a start. `Fields` holds the three fields under
// the member's own names; members write the value to the property they drive.
template <class Fields>
class VectorTween : public TweenBase, public Fields {
 public:
  void Reflect(engine::FieldVisitor& v) override {
    TweenBase::Reflect(v);
    ReflectLeading(v);
    auto [from, to, along] = this->BlendFields();
    engine::Field(v, Fields::Names[0], from);
    engine::Field(v, Fields::Names[1], to);
    engine::Field(v, Fields::Names[2], along);
  }

 protected:
  // Writes the tweened value to the property the member drives.
  virtual void Apply(const engine::Vec3& value) = 0;
  // Reflects the member's own fields that come before the blend fields.
  virtual void ReflectLeading(engine::FieldVisitor& /*v*/) {}

  void OnRun(float progress) override {
    auto [from, to, along] = this->BlendFields();
    const float a = along.Evaluate(progress);
    Apply(from * (1.0f - a) + to * a);
  }
  void OnPlaying() override {
    auto [from, to, along] = this->BlendFields();
    Apply(IsReverse() ? to : from);
  }
};

}  // namespace TovikFrameWork
