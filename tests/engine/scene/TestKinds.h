#pragma once

// Component kinds used by the template, clone and field tests, registered by the tests
// themselves.

#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace testkinds {

enum class Mode { Walk, Run, Fly };

struct Stats {
  std::int64_t big = 0;
  double ratio = 0.0;
  engine::Vec2 size;
  engine::Quat turn;

  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "big", big);
    engine::Field(v, "ratio", ratio);
    engine::Field(v, "size", size);
    engine::Field(v, "turn", turn);
  }
};

// Every kind of field that is not a reference. Counts its live instances, so a test can see that
// a failed load keeps nothing.
class TestFields : public engine::Component {
 public:
  TestFields() { ++Live(); }
  ~TestFields() override { --Live(); }
  static int& Live() {
    static int live = 0;
    return live;
  }

  bool flag = false;
  std::int32_t count = 0;
  float speed = 1.0f;
  std::string label = "none";
  engine::Vec3 offset;
  engine::Color tint = engine::Color::White();
  engine::Curve curve;
  Mode mode = Mode::Walk;
  Stats stats;
  std::vector<Stats> list;
  std::vector<float> steps;

  void Reflect(engine::FieldVisitor& v) override {
    engine::Field(v, "flag", flag);
    engine::Field(v, "count", count);
    engine::Field(v, "speed", speed);
    engine::Field(v, "label", label);
    engine::Field(v, "offset", offset);
    engine::Field(v, "tint", tint);
    engine::Field(v, "curve", curve);
    engine::Field(v, "mode", mode);
    engine::Field(v, "stats", stats);
    engine::Field(v, "list", list);
    engine::Field(v, "steps", steps);
  }
};

// References to objects and components. OnCreated notes what it could reach, to show that a tree
// entering a scene has its references set before any hook runs.
class TestLink : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> target;
  engine::Handle<TestFields> fields;
  std::vector<engine::Handle<engine::SceneObject>> targets;

  bool sawTargetAtCreation = false;
  bool sawFieldsAtCreation = false;
  std::size_t rootsAtCreation = 0;  // roots of its scene when OnCreated ran

  void Reflect(engine::FieldVisitor& v) override {
    engine::Field(v, "target", target);
    engine::Field(v, "fields", fields);
    engine::Field(v, "targets", targets);
  }
  void OnCreated() override {
    sawTargetAtCreation = target.IsValid();
    sawFieldsAtCreation = fields.IsValid();
    if (const engine::Scene* scene = Owner().GetScene()) rootsAtCreation = scene->Roots().size();
  }
};

class TestOther : public engine::Component {
 public:
  std::int32_t value = 0;
  void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "value", value); }
};

// Never registered: cloning must leave it out.
class TestUnregistered : public engine::Component {};

inline void RegisterTestKinds() {
  engine::ComponentRegistry::Register<TestFields>("TestFields");
  engine::ComponentRegistry::Register<TestLink>("TestLink");
  engine::ComponentRegistry::Register<TestOther>("TestOther");
}

}  // namespace testkinds
