/*
 * Has the resource component open its resources and waits for the completion callback to raise a
 * flag, which the update turns into the change to the preload. Without the component, or as long
 * as the callback does not come, the flag is false and the procedure stays.
 */
#include "boot/ProcedureInitResources.h"

#include "appfw/base/FrameworkLog.h"
#include "appfw/resource/ResourceComponent.h"
#include "boot/ProcedurePreload.h"
#include "shell/GameEntry.h"

namespace Brindle {

void ProcedureInitResources::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  // Cleared before InitResources is called: were it cleared afterwards, a callback that runs
  // inside that call would have its true overwritten and the boot would wait for good.
  m_InitResourcesComplete = false;
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) {
    appfw::FrameworkLog::Error("Resource component is missing; the resources cannot be initialised.");
    return;
  }
  m_callbackTarget = std::make_shared<ProcedureInitResources*>(this);
  resource->InitResources([target = std::weak_ptr<ProcedureInitResources*>(m_callbackTarget)] {
    const std::shared_ptr<ProcedureInitResources*> self = target.lock();
    if (!self) return;
    (*self)->m_InitResourcesComplete = true;
    appfw::FrameworkLog::Info("Init resources complete.");
  });
}

void ProcedureInitResources::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds,
                                      float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  if (m_InitResourcesComplete) ChangeState<ProcedurePreload>(owner);
}

void ProcedureInitResources::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  m_callbackTarget.reset();
  ProcedureBase::OnLeave(owner, isShutdown);
}

}  // namespace Brindle
