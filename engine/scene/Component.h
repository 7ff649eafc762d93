#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"

namespace engine {

class SceneObject;
class Transform;
struct Contact;

// Behaviour attached to a scene object. The object owns its components. Subclasses override the
// hooks they need and declare their editor fields in Reflect. The order and conditions in which
// the hooks run are written down in SceneObject.h.
class Component : public Object {
 public:
  Component();
  ~Component() override;

  SceneObject& Owner() const;  // the object this component sits on
  Transform& GetTransform() const;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy of a live scene.
  bool IsActiveAndEnabled() const;
  // Destroy was asked for; the component goes at the end of the frame.
  bool IsDestroying() const { return m_destroying; }

  // The name this kind is registered under for documents ("GameEntry"); empty if unregistered.
  std::string_view KindName() const;

  // Editor fields, in declaration order. The base has none.
  virtual void Reflect(FieldVisitor& visitor);

  // Lower values update earlier within a frame; equal values update in creation order.
  virtual int UpdateOrder() const { return 0; }

  // Lifecycle hooks (see SceneObject.h for when each runs).
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnStarted() {}
  virtual void Tick() {}
  virtual void FixedTick() {}
  virtual void LateTick() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnTriggerContact(const Contact& /*contact*/) {}
  virtual void OnCollisionContact(const Contact& /*contact*/) {}

  // Frame routines owned by this component. The routine runs to its first wait at once; the
  // world resumes it afterwards. Routines stop when the component is disabled or destroyed, or
  // its object becomes inactive.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  // Shorthand for Owner().GetComponent<T>() (defined in SceneObject.h).
  template <class T>
  T* GetComponent() const;

  // The component as log lines name it: "'Level/Wall_1' (Entity_Wall)".
  std::string Describe() const;

 private:
  friend class SceneObject;
  friend class World;
  friend class ComponentRegistry;
  friend class RoutineScheduler;

  // Where the component stands in the world's update list: not in it, waiting to be merged at
  // the start of the next phase, or in it.
  enum class UpdateListState : std::uint8_t { None, Added, Listed };

  SceneObject* m_owner = nullptr;
  std::string_view m_kindName;
  std::uint64_t m_creationSerial = 0;  // the order in which OnCreated ran, world-wide
  bool m_enabled = true;
  bool m_created = false;         // OnCreated has run
  bool m_enabledHookRan = false;  // OnEnabled ran more recently than OnDisabled
  bool m_started = false;         // OnStarted has run
  bool m_destroying = false;
  bool m_startQueued = false;  // waiting for OnStarted in phase 3
  UpdateListState m_updateList = UpdateListState::None;
  int m_updateOrderKey = 0;          // UpdateOrder() when the component was listed
  std::uint32_t m_routineCount = 0;  // routines of this component that are running
};

}  // namespace engine
