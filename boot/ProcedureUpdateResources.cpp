/*
 * Runs the resource download as a chain of callbacks around one list of per-resource lengths.
 * OnEnter takes the announced totals from the procedure data, clears the state of an earlier run,
 * subscribes and then starts the request. The update events edit the list, and RefreshProgress
 * adds it up anew for the loading page. The completion callback changes no state itself: it sets a
 * flag or begins the fallback wait, and OnUpdate, which has the owner, makes the transition.
 * OnLeave undoes all of it.
 */
#include "boot/ProcedureUpdateResources.h"

#include <algorithm>
#include <limits>

#include "appfw/base/FrameworkLog.h"
#include "appfw/download/DownloadComponent.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/resource/ResourceUpdateEvents.h"
#include "boot/ProcedurePreload.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/ClassExpandTools.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "shell/UpdateProgressText.h"
#include "ui/LoadingPage.h"

namespace Brindle {

using TovikFrameWork::ClassExpandTools;

namespace {

// A length from the framework as the entry keeps it: resources are far below 2 GB, and one past
// that is held at the largest int rather than wrapped.
int ClampLength(std::int64_t length) {
  // The clamp is done in 64 bits before the cast, so 3,000,000,000 becomes 2,147,483,647 and a
  // negative length becomes 0.
  return static_cast<int>(std::clamp<std::int64_t>(length, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void ProcedureUpdateResources::OnInit(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  // The handlers are listed once here, while OnEnter and OnLeave switch the whole list on and off;
  // adding them in OnEnter would list them again on every entry.
  m_subscriptions.Add(appfw::ResourceUpdateStartEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureUpdateResources::OnResourceUpdateStart>(this));
  m_subscriptions.Add(appfw::ResourceUpdateChangedEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureUpdateResources::OnResourceUpdateChanged>(this));
  m_subscriptions.Add(appfw::ResourceUpdateSuccessEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureUpdateResources::OnResourceUpdateSuccess>(this));
  m_subscriptions.Add(appfw::ResourceUpdateFailureEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureUpdateResources::OnResourceUpdateFailure>(this));
}

void ProcedureUpdateResources::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  m_UpdateResourcesComplete = false;
  // Both totals are optional and count as 0 when absent. They are removed once read, so a later
  // entry cannot pick up the numbers of this one.
  m_UpdateCount =
      owner.HasData("UpdateResourceCount") ? owner.GetData<appfw::VarInt32>("UpdateResourceCount") : 0;
  owner.RemoveData("UpdateResourceCount");
  m_UpdateTotalZipLength = owner.HasData("UpdateResourceTotalZipLength")
                               ? owner.GetData<appfw::VarInt64>("UpdateResourceTotalZipLength")
                               : 0;
  owner.RemoveData("UpdateResourceTotalZipLength");
  m_UpdateSuccessCount = 0;
  m_UpdateLengthData.clear();
  loadingPage = {};
  m_fallback.Clear();
  // Subscribing comes before the request, so that events raised while it starts are not missed. A
  // failure here is only logged, because completion arrives through the callback given to
  // UpdateResources and not through these events: the boot can still go on, without progress.
  if (!m_subscriptions.SubscribeAll()) {
    appfw::FrameworkLog::Error("Event component is missing; the download cannot be followed.");
  }
  StartUpdateResources(nullptr);
}

void ProcedureUpdateResources::StartUpdateResources(const void* /*userData*/) {
  // A page that is still alive is kept, so calling this again does not stack a second one. Without
  // a page the download runs all the same, since RefreshProgress checks for it.
  if (!loadingPage && GameEntry::BuiltinData() != nullptr) {
    if (engine::SceneObject* page = PlaceBuiltinForm(GameEntry::BuiltinData()->LoadingPage())) {
      loadingPage = engine::Handle<engine::SceneObject>(page);
    }
  }
  appfw::FrameworkLog::Info("Start update resources...");
  appfw::ResourceComponent* resource = GameEntry::Resource();
  // Reported as a failed run, so that this case takes the same path as a download that ended with
  // errors.
  if (resource == nullptr) {
    OnUpdateResourcesComplete("", false);
    return;
  }
  // Each request gets a new target, which releases the previous one. The callback holds it only
  // weakly: after OnLeave resets it, or a newer request replaces it, the lock fails and a late
  // result is dropped instead of reaching a procedure that has moved on.
  m_callbackTarget = std::make_shared<ProcedureUpdateResources*>(this);
  resource->UpdateResources([target = std::weak_ptr<ProcedureUpdateResources*>(m_callbackTarget)](
                                const std::string& group, bool result) {
    if (const auto self = target.lock()) (*self)->OnUpdateResourcesComplete(group, result);
  });
}

void ProcedureUpdateResources::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds,
                                        float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // The fallback stands first in the condition because its Update also advances the wait; behind
  // the flag it could be skipped. Both outcomes lead to the same procedure.
  if (m_fallback.Update(realElapseSeconds) || m_UpdateResourcesComplete) ChangeState<ProcedurePreload>(owner);
}

void ProcedureUpdateResources::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  // The page is placed in the scene and would outlive this procedure, so it is destroyed here;
  // m_fallback.Clear does the same for a page the fallback placed itself.
  if (engine::SceneObject* page = loadingPage.Get()) {
    if (engine::World* world = page->GetWorld()) world->Destroy(*page);
  }
  loadingPage = {};
  m_fallback.Clear();
  m_callbackTarget.reset();
  m_subscriptions.UnsubscribeAll();
  ProcedureBase::OnLeave(owner, isShutdown);
}

LoadingPage* ProcedureUpdateResources::Page() const {
  engine::SceneObject* page = loadingPage.Get();
  return page != nullptr ? page->GetComponent<LoadingPage>() : nullptr;
}

// Linear search by name, null when unknown. The pointer goes into the vector, so it holds only
// until the next emplace_back or erase; the handlers use it at once and don't keep it.
UpdateLengthData* ProcedureUpdateResources::Find(const std::string& name) {
  for (UpdateLengthData& data : m_UpdateLengthData) {
    if (data.Name() == name) return &data;
  }
  return nullptr;
}

void ProcedureUpdateResources::RefreshProgress() {
  // Summed from scratch in 64 bits: many int lengths together may pass the int range, and an entry
  // that was reset or erased leaves nothing behind. Lengths of 1,500,000 and 500,000 give
  // 2,000,000.
  std::int64_t downloaded = 0;
  for (const UpdateLengthData& data : m_UpdateLengthData) downloaded += data.Length;
  const appfw::DownloadComponent* download = GameEntry::Download();
  const float speed = download != nullptr ? download->CurrentSpeed() : 0.0f;
  if (m_UpdateTotalZipLength <= 0) {
    appfw::FrameworkLog::Warning("Update resources: no total length was announced; the progress shows 0.");
  }
  if (LoadingPage* page = Page()) {
    page->SetProgress(
        UpdateProgressValue(downloaded, m_UpdateTotalZipLength),
        UpdateProgressText(m_UpdateSuccessCount, m_UpdateCount, downloaded, m_UpdateTotalZipLength, speed));
  }
}

void ProcedureUpdateResources::OnResourceUpdateStart(const appfw::EventSender& /*sender*/,
                                                     appfw::GameEventArgs& args) {
  const auto& started = static_cast<const appfw::ResourceUpdateStartEventArgs&>(args);
  // A name already in the list starts over from 0 bytes. A second entry would count the resource
  // twice, and Find would only ever reach the first.
  if (UpdateLengthData* data = Find(started.Name)) {
    appfw::FrameworkLog::Warning(
        ClassExpandTools::ToFormat("Update resource '{0}' is invalid.", started.Name));
    data->Length = 0;
    RefreshProgress();
    return;
  }
  // A new entry has length 0 and leaves the sum as it was, so no refresh is needed.
  m_UpdateLengthData.emplace_back(started.Name);
}

void ProcedureUpdateResources::OnResourceUpdateChanged(const appfw::EventSender& /*sender*/,
                                                       appfw::GameEventArgs& args) {
  const auto& changed = static_cast<const appfw::ResourceUpdateChangedEventArgs&>(args);
  UpdateLengthData* data = Find(changed.Name);
  if (data == nullptr) {
    appfw::FrameworkLog::Warning(
        ClassExpandTools::ToFormat("Update resource '{0}' is invalid.", changed.Name));
    return;
  }
  // The length is the running total for this resource, so it replaces the old value: reports of
  // 100 and then 250 leave 250, not 350.
  data->Length = ClampLength(changed.CurrentLength);
  RefreshProgress();
}

void ProcedureUpdateResources::OnResourceUpdateSuccess(const appfw::EventSender& /*sender*/,
                                                       appfw::GameEventArgs& args) {
  const auto& succeeded = static_cast<const appfw::ResourceUpdateSuccessEventArgs&>(args);
  appfw::FrameworkLog::Info(ClassExpandTools::ToFormat("Update resource '{0}' success.", succeeded.Name));
  UpdateLengthData* data = Find(succeeded.Name);
  if (data == nullptr) {
    appfw::FrameworkLog::Warning(
        ClassExpandTools::ToFormat("Update resource '{0}' is invalid.", succeeded.Name));
    return;
  }
  // Sets the entry to its full zip length, whatever the last change report said, so finished
  // resources add up towards the announced total. Only a listed resource raises the success count.
  data->Length = ClampLength(succeeded.ZipLength);
  ++m_UpdateSuccessCount;
  RefreshProgress();
}

void ProcedureUpdateResources::OnResourceUpdateFailure(const appfw::EventSender& /*sender*/,
                                                       appfw::GameEventArgs& args) {
  const auto& failed = static_cast<const appfw::ResourceUpdateFailureEventArgs&>(args);
  const std::string message = ClassExpandTools::ToFormat(
      "Update resource '{0}' failure from '{1}' with error message '{2}', retry count '{3}'.", failed.Name,
      failed.DownloadUri, failed.ErrorMessage, failed.RetryCount);
  // With a total of 3, retry count 2 drops the entry below and 3 ends here. The last failure keeps
  // the entry and its bytes in the sum; whether the whole run failed is left to the completion
  // callback.
  if (failed.RetryCount >= failed.TotalRetryCount) {
    appfw::FrameworkLog::Error(message);
    return;
  }
  appfw::FrameworkLog::Info(message);
  const auto it = std::find_if(m_UpdateLengthData.begin(), m_UpdateLengthData.end(),
                               [&](const UpdateLengthData& data) { return data.Name() == failed.Name; });
  if (it == m_UpdateLengthData.end()) {
    appfw::FrameworkLog::Warning(
        ClassExpandTools::ToFormat("Update resource '{0}' is invalid.", failed.Name));
    return;
  }
  // The bytes of the failed try no longer count, so the progress may step back. With the entry
  // gone, the next start event for this name adds a fresh one instead of warning about a known
  // name.
  m_UpdateLengthData.erase(it);
  RefreshProgress();
}

void ProcedureUpdateResources::OnUpdateResourcesComplete(const std::string& /*resourceGroup*/, bool result) {
  if (result) {
    m_UpdateResourcesComplete = true;
    appfw::FrameworkLog::Info("Update resources complete with no errors.");
    return;
  }
  appfw::FrameworkLog::Error("Update resources complete with errors.");
  // Page() may be null, in which case the fallback places a page of its own. If Begin returns
  // false, neither condition in OnUpdate comes true and the procedure stays.
  m_fallback.Begin("Update resources complete with errors.", Page());
}

}  // namespace Brindle
