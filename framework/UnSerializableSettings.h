#pragma once

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "framework/SettingsGroup.h"

namespace TovikFrameWork {

// Tuning values of engine types. They come from the asset only and are never written to the
// settings file.
class UnSerializableSettings : public SettingsGroup {
 public:
  engine::Vec2 HorizontalSize{-7.0f, 7.0f};  // lowest (x) and highest (y) lateral position, world units
  engine::Curve SettleSprintUpPosCurve;      // defaults: the straight line from (0, 0) to (1, 1)
  engine::Curve SettleSprintSpeedCurve;
  engine::Curve SettleSprintAngleCurve;

  void Reflect(engine::FieldVisitor& v) override {
    engine::Field(v, "HorizontalSize", HorizontalSize);
    engine::Field(v, "SettleSprintUpPosCurve", SettleSprintUpPosCurve);
    engine::Field(v, "SettleSprintSpeedCurve", SettleSprintSpeedCurve);
    engine::Field(v, "SettleSprintAngleCurve", SettleSprintAngleCurve);
  }
};

}  // namespace TovikFrameWork
