/*
 * Holds a component's link to its object and world. Changes of the enabled flag are passed to the
 * world, and routine calls go to the world's scheduler, but only once the component sits on an
 * object in a scene.
 */
#include "engine/scene/Component.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

Component::Component() = default;

Component::~Component() {
  // The world takes a component out of its lists and stops its routines before it frees it;
  // detached components never enter them.
  assert(m_updateList == UpdateListState::None && !m_startQueued && m_routineCount == 0 &&
         "a component is freed while the world still runs it");
}

// Needs an attached component; GetTransform and the routine calls that go through here share that
// precondition.
SceneObject& Component::Owner() const {
  assert(m_owner != nullptr && "the component is not on an object");
  return *m_owner;
}

Transform& Component::GetTransform() const {
  return Owner().GetTransform();
}

void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  SceneObject::StructureChanged();
  // The new flag is already stored when the world reconciles the component. One without an owner
  // or outside a scene just keeps the flag.
  if (m_owner != nullptr && m_owner->GetScene() != nullptr) m_owner->GetWorld()->Reconcile(*this);
}

bool Component::IsActiveAndEnabled() const {
  return m_enabled && m_owner != nullptr && m_owner->GetScene() != nullptr && m_owner->ActiveInHierarchy();
}

std::string_view Component::KindName() const {
  return m_kindName;
}

std::string Component::Describe() const {
  std::string kind(KindName());
  if (kind.empty()) kind = TypeDisplayName(typeid(*this));
  return "'" + (m_owner != nullptr ? m_owner->Path() : std::string("(detached)")) + "' (" + kind + ")";
}

void Component::Reflect(FieldVisitor& /*visitor*/) {}

RoutineId Component::StartRoutine(Routine routine) {
  // 0 stands for no routine: it is returned when nothing was started, and StopRoutine and
  // IsRoutineRunning accept it and do nothing.
  if (!routine.Valid()) return 0;
  if (m_destroying || !IsActiveAndEnabled()) {
    Log::Warning("Component: a routine was not started on '" + (m_owner ? m_owner->Path() : std::string()) +
                 "': the component is not active and enabled");
    return 0;
  }
  return m_owner->GetWorld()->Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  // Tested before Owner() is called, so a detached component, which has no running routines,
  // returns here instead of failing the assertion there.
  if (m_routineCount == 0 || id == 0) return;
  Owner().GetWorld()->Routines().Stop(*this, id);
}

void Component::StopAllRoutines() {
  if (m_routineCount == 0) return;
  Owner().GetWorld()->Routines().StopAll(*this);
}

bool Component::IsRoutineRunning(RoutineId id) const {
  if (m_routineCount == 0 || id == 0) return false;
  return Owner().GetWorld()->Routines().IsRunning(*this, id);
}

}  // namespace engine
