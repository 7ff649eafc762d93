#include "appfw/procedure/ProcedureComponent.h"

#include <memory>
#include <string>

#include "appfw/procedure/ProcedureRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"

namespace appfw {

void ProcedureComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "availableProcedureTypeNames", m_availableProcedureTypeNames);
  engine::Field(visitor, "entranceProcedureTypeName", m_entranceProcedureTypeName);
}

bool ProcedureComponent::Build() {
  if (m_availableProcedureTypeNames.empty()) {
    engine::Log::Error("procedure component: no procedures are available; the machine stays idle");
    return false;
  }
  // Everything is checked before anything is made, so that a bad list leaves no half machine.
  for (const std::string& name : m_availableProcedureTypeNames) {
    if (!ProcedureRegistry::IsRegistered(name)) {
      engine::Log::Error("procedure component: unknown procedure type '" + name +
                         "'; the machine stays idle");
      return false;
    }
  }
  bool entranceListed = false;
  for (const std::string& name : m_availableProcedureTypeNames)
    entranceListed |= name == m_entranceProcedureTypeName;
  if (!entranceListed) {
    engine::Log::Error("procedure component: the entrance procedure '" + m_entranceProcedureTypeName +
                       "' is not among the available procedures; the machine stays idle");
    return false;
  }
  for (const std::string& name : m_availableProcedureTypeNames) {
    if (!m_owner.Add(name, ProcedureRegistry::Create(name))) {
      engine::Log::Error("procedure component: the machine stays idle");
      return false;
    }
  }
  return true;
}

void ProcedureComponent::OnStarted() {
  m_waitingToEnter = Build();
}

// The entrance is entered in the first update rather than at the start: every start hook of the
// frame has run by then, so the entrance finds the game entry's accessors filled whatever the
// order of the components on the entry object. It gets its first OnUpdate in the same frame.
void ProcedureComponent::Tick() {
  if (m_waitingToEnter) {
    m_waitingToEnter = false;
    m_owner.Start(m_entranceProcedureTypeName);
  }
  m_owner.Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
}

void ProcedureComponent::OnShutdown(ShutdownType /*type*/) {
  m_owner.Shutdown();
}

void ProcedureComponent::OnDestroyed() {
  m_owner.Shutdown();
  FrameworkComponent::OnDestroyed();
}

}  // namespace appfw
