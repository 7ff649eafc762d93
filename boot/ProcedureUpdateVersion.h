#pragma once

// Downloads the resource version list the version information announced (its four values come
// through the procedure data) and goes on to the resource check once the list is verified and
// kept. A failed download is logged; then the boot goes on with what it has (UpdateFallback.h).

#include <memory>
#include <string>

#include "appfw/procedure/ProcedureBase.h"
#include "appfw/resource/ResourceUpdater.h"
#include "boot/UpdateFallback.h"

namespace Brindle {

class ProcedureUpdateVersion final : public appfw::ProcedureBase {
 public:
  void OnInit(appfw::ProcedureOwner& owner) override;
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  bool UpdateVersionComplete() const { return m_UpdateVersionComplete; }

 private:
  void OnUpdateVersionListSuccess(const std::string& downloadPath, const std::string& downloadUri);
  void OnUpdateVersionListFailure(const std::string& downloadUri, const std::string& errorMessage);

  bool m_UpdateVersionComplete = false;
  appfw::UpdateVersionListCallbacks m_UpdateVersionListCallbacks;
  // The callbacks hold a weak reference to this, so one that arrives after the procedure was
  // left (or the machine destroyed) does nothing.
  std::shared_ptr<ProcedureUpdateVersion*> m_callbackTarget;
  UpdateFallback m_fallback;
};

}  // namespace Brindle
