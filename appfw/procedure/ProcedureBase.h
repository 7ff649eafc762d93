#pragma once

// A procedure: one state of the application's procedure machine (the boot runs as a chain of
// them). The machine owns its procedures for as long as it lives and calls the hooks below on
// the main thread. Overrides call the base hook first in OnInit, OnEnter and OnUpdate, and last
// in OnLeave and OnDestroy.

#include <string>
#include <string_view>
#include <typeinfo>

namespace appfw {

class ProcedureOwner;

class ProcedureBase {
 public:
  virtual ~ProcedureBase() = default;

  // Once, when the machine is made, before any procedure is entered.
  virtual void OnInit(ProcedureOwner& /*owner*/) {}
  // When the machine enters this procedure.
  virtual void OnEnter(ProcedureOwner& /*owner*/) {}
  // Every rendered frame while this procedure is current: scaled and real seconds since the last.
  virtual void OnUpdate(ProcedureOwner& /*owner*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
  // When the machine leaves this procedure: for another one, or because the machine shuts down.
  virtual void OnLeave(ProcedureOwner& /*owner*/, bool /*isShutdown*/) {}
  // Once, when the machine is shut down, after the current procedure was left.
  virtual void OnDestroy(ProcedureOwner& /*owner*/) {}

  // The name this procedure was created under ("Brindle.ProcedureLaunch"); empty before.
  const std::string& TypeName() const { return m_typeName; }

 protected:
  // Leaves the current procedure and enters the machine's procedure of type T (or the one
  // registered as `typeName`) before returning. A type the machine does not have is refused
  // with an error log, and the current procedure stays; so is a change asked for from OnLeave.
  template <class T>
  void ChangeState(ProcedureOwner& owner);
  void ChangeState(ProcedureOwner& owner, std::string_view typeName);

 private:
  friend class ProcedureOwner;
  void ChangeStateByType(ProcedureOwner& owner, const std::type_info& type);
  std::string m_typeName;
};

template <class T>
void ProcedureBase::ChangeState(ProcedureOwner& owner) {
  ChangeStateByType(owner, typeid(T));
}

}  // namespace appfw
