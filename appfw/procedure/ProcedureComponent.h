#pragma once

// The procedure machine as a framework component. Its scene fields name the procedure types it
// runs and the one it starts in; at its start it creates them through the ProcedureRegistry and
// calls their OnInit, in its first update it enters the entrance, and in every update it
// updates the current one with the engine's scaled and unscaled frame time. At shutdown it leaves the current
// procedure and destroys them all.

#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/procedure/ProcedureOwner.h"

namespace appfw {

class ProcedureComponent final : public FrameworkComponent {
 public:
  int UpdateOrder() const override { return UpdateOrders::Procedure; }
  void Reflect(engine::FieldVisitor& visitor) override;
  // Creates the procedures (entered in the first update). An unknown type name, an entrance that is not
  // among them, or an empty list is an error log naming it, and the machine stays idle.
  void OnStarted() override;
  void Tick() override;
  void OnShutdown(ShutdownType type) override;
  // A machine destroyed without a shutdown still leaves and destroys its procedures.
  void OnDestroyed() override;

  // The scene fields; changing them after the start has no effect.
  const std::vector<std::string>& AvailableProcedureTypeNames() const {
    return m_availableProcedureTypeNames;
  }
  void SetAvailableProcedureTypeNames(std::vector<std::string> names) {
    m_availableProcedureTypeNames = std::move(names);
  }
  const std::string& EntranceProcedureTypeName() const { return m_entranceProcedureTypeName; }
  void SetEntranceProcedureTypeName(std::string name) { m_entranceProcedureTypeName = std::move(name); }

  // The current procedure; null while idle.
  ProcedureBase* CurrentProcedure() const { return m_owner.CurrentProcedure(); }
  float CurrentProcedureTime() const { return m_owner.CurrentProcedureTime(); }
  bool HasProcedure(std::string_view typeName) const { return m_owner.HasProcedure(typeName); }
  ProcedureBase* GetProcedure(std::string_view typeName) const { return m_owner.GetProcedure(typeName); }
  template <class T>
  bool HasProcedure() const {
    return m_owner.HasProcedure<T>();
  }
  template <class T>
  T* GetProcedure() const {
    return m_owner.GetProcedure<T>();
  }
  // The machine itself, with its data values.
  ProcedureOwner& Machine() { return m_owner; }

 private:
  bool Build();

  std::vector<std::string> m_availableProcedureTypeNames;
  std::string m_entranceProcedureTypeName;
  ProcedureOwner m_owner;
  bool m_waitingToEnter = false;  // built at the start, entered in the first update
};

}  // namespace appfw
