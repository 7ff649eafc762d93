/*
 * Starts a resource check on enter and picks the next procedure from its outcome. The resource
 * component's callback only stores the figures and raises the complete flag; the update reads them
 * and changes state. The callback reaches this object through a weak reference that ends on leave,
 * so one that comes late does nothing.
 */
#include "boot/ProcedureCheckResources.h"

#include "appfw/base/FrameworkLog.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/resource/ResourceComponent.h"
#include "boot/ProcedurePreload.h"
#include "boot/ProcedureUpdateResources.h"
#include "framework/ClassExpandTools.h"
#include "shell/GameEntry.h"

namespace Brindle {

using TovikFrameWork::ClassExpandTools;

void ProcedureCheckResources::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  m_CheckResourcesComplete = false;
  m_NeedUpdateResources = false;
  m_UpdateResourceCount = 0;
  m_UpdateResourceTotalZipLength = 0;
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) {
    appfw::FrameworkLog::Error("Resource component is missing; the resources cannot be checked.");
    return;
  }
  // The shared pointer owns a pointer to this object, not the object itself, and so serves as a
  // sign of life. A new one is made on each enter, so a callback left over from an earlier visit
  // cannot report into the current one.
  m_callbackTarget = std::make_shared<ProcedureCheckResources*>(this);
  resource->CheckResources(
      [target = std::weak_ptr<ProcedureCheckResources*>(m_callbackTarget)](
          int moved, int removed, int count, std::int64_t length, std::int64_t zipLength) {
        if (const auto self = target.lock())
          (*self)->OnCheckResourcesComplete(moved, removed, count, length, zipLength);
      });
}

void ProcedureCheckResources::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds,
                                       float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  if (!m_CheckResourcesComplete) return;
  if (m_NeedUpdateResources) {
    // Both totals must be stored before the change of state, so that the download procedure can
    // find them on entering. The way to the preload stores nothing.
    owner.SetData<appfw::VarInt32>("UpdateResourceCount", m_UpdateResourceCount);
    owner.SetData<appfw::VarInt64>("UpdateResourceTotalZipLength", m_UpdateResourceTotalZipLength);
    ChangeState<ProcedureUpdateResources>(owner);
  } else {
    ChangeState<ProcedurePreload>(owner);
  }
}

void ProcedureCheckResources::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  m_callbackTarget.reset();
  ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureCheckResources::OnCheckResourcesComplete(int /*movedCount*/, int /*removedCount*/,
                                                       int updateCount, std::int64_t updateTotalLength,
                                                       std::int64_t updateTotalZipLength) {
  m_CheckResourcesComplete = true;
  // Moved and removed resources have no say: with 0 to update the boot goes to the preload even if
  // some were moved, with 3 it goes to the download.
  m_NeedUpdateResources = updateCount > 0;
  m_UpdateResourceCount = updateCount;
  m_UpdateResourceTotalZipLength = updateTotalZipLength;
  appfw::FrameworkLog::Info(ClassExpandTools::ToFormat(
      "Check resources complete, '{0}' resources need to update, zip length is '{1}', unzip length is '{2}'.",
      updateCount, updateTotalZipLength, updateTotalLength));
}

}  // namespace Brindle
