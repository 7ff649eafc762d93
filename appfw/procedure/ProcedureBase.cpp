/*
 * Turns a procedure's request for another state, by registered name or C++ type, into a lookup in
 * its machine; a failed lookup goes on as null, which the machine refuses and logs.
 */
#include "appfw/procedure/ProcedureBase.h"

#include "appfw/procedure/ProcedureOwner.h"
#include "engine/scene/ComponentRegistry.h"

namespace appfw {

void ProcedureBase::ChangeState(ProcedureOwner& owner, std::string_view typeName) {
  owner.ChangeState(owner.GetProcedure(typeName), typeName);
}

void ProcedureBase::ChangeStateByType(ProcedureOwner& owner, const std::type_info& type) {
  ProcedureBase* next = owner.FindByType(type);
  if (next != nullptr) {
    owner.ChangeState(next, next->TypeName());
    return;
  }
  owner.ChangeState(nullptr, engine::TypeDisplayName(type));
}

}  // namespace appfw
