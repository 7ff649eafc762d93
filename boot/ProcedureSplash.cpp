/*
 * Makes one choice per update: each path through OnUpdate ends in a single ChangeState, and the
 * early returns keep a second transition from being requested after the first.
 */
#include "boot/ProcedureSplash.h"

#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkLog.h"
#include "appfw/resource/ResourceComponent.h"
#include "boot/ProcedureCheckVersion.h"
#include "boot/ProcedureInitResources.h"
#include "boot/ProcedurePreload.h"
#include "shell/GameEntry.h"

namespace Brindle {

void ProcedureSplash::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // Without the core component the resources come from the loose files, as the resource
  // component itself decides.
  const appfw::BaseComponent* base = GameEntry::Base();
  if (base == nullptr || base->EditorResourceMode()) {
    appfw::FrameworkLog::Info("Editor resource mode detected.");
    ChangeState<ProcedurePreload>(owner);
    return;
  }
  // A missing resource component is not an error here: like any mode other than Package, it falls
  // through to the version check, and the null test comes first so the mode is never read through
  // a null pointer.
  const appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource != nullptr && resource->GetResourceMode() == appfw::ResourceMode::Package) {
    appfw::FrameworkLog::Info("Package resource mode detected.");
    ChangeState<ProcedureInitResources>(owner);
    return;
  }
  appfw::FrameworkLog::Info("Updatable resource mode detected.");
  ChangeState<ProcedureCheckVersion>(owner);
}

}  // namespace Brindle
