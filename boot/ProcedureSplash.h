#pragma once

// Chooses the road by the resource mode, in its first update: the loose files of the editor mode
// go straight to the preload, a single package is initialised first, updatable resources are
// checked against the remote version list.

#include "appfw/procedure/ProcedureBase.h"

namespace Brindle {

class ProcedureSplash final : public appfw::ProcedureBase {
 public:
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
};

}  // namespace Brindle
