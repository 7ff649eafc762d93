#pragma once

// Package mode: has the resource component open the resource package and goes on to the preload
// once it reports the package ready. A package that cannot be used is the resource component's
// error log, and the procedure stays (the runner refuses such a package before the first frame).

#include <memory>

#include "appfw/procedure/ProcedureBase.h"

namespace Brindle {

class ProcedureInitResources final : public appfw::ProcedureBase {
 public:
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  bool InitResourcesComplete() const { return m_InitResourcesComplete; }

 private:
  bool m_InitResourcesComplete = false;
  // The completion callback holds a weak reference to this, so a callback that arrives after the
  // procedure was left (or the machine destroyed) does nothing.
  std::shared_ptr<ProcedureInitResources*> m_callbackTarget;
};

}  // namespace Brindle
