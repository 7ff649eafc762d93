/*
 * Hands the four announced values to the resource component and waits for one of two callbacks.
 * OnInit builds the callbacks once and OnEnter passes them along with the request. Success sets a
 * flag and failure begins the fallback wait; OnUpdate polls both and picks the next procedure, the
 * resource check or the preload.
 */
#include "boot/ProcedureUpdateVersion.h"

#include "appfw/base/FrameworkLog.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/resource/ResourceComponent.h"
#include "boot/ProcedureCheckResources.h"
#include "boot/ProcedurePreload.h"
#include "framework/ClassExpandTools.h"
#include "shell/GameEntry.h"

namespace Brindle {

using TovikFrameWork::ClassExpandTools;

namespace {

// The order matters: values[i] is read from Keys[i] and passed on by position, so it must match
// the parameters of UpdateVersionList.
constexpr const char* Keys[] = {"VersionListLength", "VersionListHashCode", "VersionListZipLength",
                                "VersionListZipHashCode"};

}  // namespace

void ProcedureUpdateVersion::OnInit(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  m_callbackTarget = std::make_shared<ProcedureUpdateVersion*>(this);
  // The lambdas capture a weak pointer, not `this`, so they neither keep the target alive nor
  // reach the procedure once its m_callbackTarget is gone.
  const std::weak_ptr<ProcedureUpdateVersion*> target = m_callbackTarget;
  m_UpdateVersionListCallbacks.success = [target](const std::string& downloadPath,
                                                  const std::string& downloadUri) {
    if (const auto self = target.lock()) (*self)->OnUpdateVersionListSuccess(downloadPath, downloadUri);
  };
  m_UpdateVersionListCallbacks.failure = [target](const std::string& downloadUri,
                                                  const std::string& errorMessage) {
    if (const auto self = target.lock()) (*self)->OnUpdateVersionListFailure(downloadUri, errorMessage);
  };
}

void ProcedureUpdateVersion::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  m_UpdateVersionComplete = false;
  m_fallback.Clear();
  // Covers an entry without an earlier OnInit; otherwise the request would go out with empty
  // callbacks and no result would come back.
  if (!m_callbackTarget) OnInit(owner);
  std::int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    // A missing value is sent as 0. Each key is removed after reading, so a later entry starts
    // from newly announced values.
    values[i] = owner.HasData(Keys[i]) ? owner.GetData<appfw::VarInt32>(Keys[i]) : 0;
    owner.RemoveData(Keys[i]);
  }
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) {
    // Goes through the ordinary failure path, with an empty address, so the log and the fallback
    // treat it like a failed download.
    OnUpdateVersionListFailure("", "there is no resource component");
    return;
  }
  resource->UpdateVersionList(values[0], values[1], values[2], values[3], m_UpdateVersionListCallbacks);
}

void ProcedureUpdateVersion::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds,
                                      float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // Checked before the success flag, and with a return, so one update never requests two
  // transitions.
  if (m_fallback.Update(realElapseSeconds)) {
    ChangeState<ProcedurePreload>(owner);
    return;
  }
  if (m_UpdateVersionComplete) ChangeState<ProcedureCheckResources>(owner);
}

void ProcedureUpdateVersion::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  // Ends a wait still running and destroys a page the fallback placed, also when the procedure is
  // left by a shutdown.
  m_fallback.Clear();
  ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureUpdateVersion::OnUpdateVersionListSuccess(const std::string& /*downloadPath*/,
                                                        const std::string& downloadUri) {
  m_UpdateVersionComplete = true;
  appfw::FrameworkLog::Info(
      ClassExpandTools::ToFormat("Update version list from '{0}' success.", downloadUri));
}

void ProcedureUpdateVersion::OnUpdateVersionListFailure(const std::string& downloadUri,
                                                        const std::string& errorMessage) {
  const std::string message = ClassExpandTools::ToFormat(
      "Update version list from '{0}' failure, error message is '{1}'.", downloadUri, errorMessage);
  appfw::FrameworkLog::Warning(message);
  // No page is passed, since this procedure has none, so the fallback places one and owns it until
  // Clear.
  m_fallback.Begin(message);
}

}  // namespace Brindle
