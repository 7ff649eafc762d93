#pragma once

// Small scenes for the physics tests: boxes and spheres that are static, kinematic or dynamic,
// solid or triggers, and a component that writes down every contact it is handed.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace physicstest {

enum class Motion { Static, Kinematic, Dynamic };

// One contact as a component saw it.
struct Seen {
  bool trigger = false;
  std::string otherObject;      // the other collider's own object
  std::string otherBodyObject;  // the object of the other side's body (or of a static collider)
  bool otherHasBody = false;
  engine::Contact contact;
};

class ContactLog : public engine::Component {
 public:
  std::vector<Seen> seen;
  std::function<void(const engine::Contact&)> onContact;  // runs after the contact is noted

  int Triggers() const { return Count(true); }
  int Collisions() const { return Count(false); }
  void OnTriggerContact(const engine::Contact& c) override { Note(c); }
  void OnCollisionContact(const engine::Contact& c) override { Note(c); }

 private:
  int Count(bool trigger) const {
    int n = 0;
    for (const Seen& s : seen) n += s.trigger == trigger ? 1 : 0;
    return n;
  }
  void Note(const engine::Contact& c) {
    Seen s;
    s.trigger = c.isTrigger;
    s.otherObject = c.otherObject ? c.otherObject->Name() : "(gone)";
    s.otherBodyObject = c.otherBodyObject ? c.otherBodyObject->Name() : "(gone)";
    s.otherHasBody = static_cast<bool>(c.otherBody);
    s.contact = c;
    seen.push_back(s);
    if (onContact) onContact(c);
  }
};

// A world with one scene and no gravity unless a test asks for it.
class PhysicsScene {
 public:
  PhysicsScene() : scene(world.CreateScene("Main")) { Physics().SetGravity({0, 0, 0}); }

  engine::PhysicsWorld& Physics() { return engine::PhysicsWorld::Of(world); }

  // An object with a box (or sphere, radius = size.x / 2) collider, a body of the given motion
  // and a contact log.
  engine::SceneObject& Box(const std::string& name, engine::Vec3 position, Motion motion,
                           bool trigger = false, engine::Vec3 size = {1, 1, 1},
                           engine::SceneObject* parent = nullptr) {
    engine::SceneObject& object = parent != nullptr ? parent->CreateChild(name) : scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    AddBody(object, motion);
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    object.AddComponent<ContactLog>();
    return object;
  }
  engine::SceneObject& Ball(const std::string& name, engine::Vec3 position, Motion motion,
                            bool trigger = false, float radius = 0.5f) {
    engine::SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    AddBody(object, motion);
    auto& sphere = object.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetTrigger(trigger);
    object.AddComponent<ContactLog>();
    return object;
  }
  static void AddBody(engine::SceneObject& object, Motion motion) {
    if (motion == Motion::Static) return;
    object.AddComponent<engine::Rigidbody>().SetKinematic(motion == Motion::Kinematic);
  }

  // Frames of one fixed step each.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) world.RunFrame(engine::Time::FixedDeltaTime());
  }

  static ContactLog& Log(engine::SceneObject& object) { return *object.GetComponent<ContactLog>(); }
  static engine::Rigidbody& Body(engine::SceneObject& object) {
    return *object.GetComponent<engine::Rigidbody>();
  }

  engine::World world;
  engine::Scene& scene;
};

}  // namespace physicstest
