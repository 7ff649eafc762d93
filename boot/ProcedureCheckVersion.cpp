/*
 * Sends at most one web request per visit and turns the answer into a way on: the version list
 * update, the resource check, or the preload by way of the fallback. OnEnter prepares the resource
 * component and sends the request, the answer handlers store the result or begin the fallback, and
 * OnUpdate changes the state. The complete flag is raised only after the version information is
 * stored, which is why the update reads it untested. An unsupported platform or a forced game
 * update sets neither the flag nor the fallback, so the procedure stays.
 */
#include "boot/ProcedureCheckVersion.h"

#include <algorithm>

#include "appfw/base/FrameworkLog.h"
#include "appfw/base/Json.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/resource/UpdateCrypto.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "appfw/webrequest/WebRequestFailureEventArgs.h"
#include "appfw/webrequest/WebRequestSuccessEventArgs.h"
#include "boot/ProcedureCheckResources.h"
#include "boot/ProcedurePreload.h"
#include "boot/ProcedureUpdateVersion.h"
#include "engine/platform/AppInfo.h"
#include "framework/ClassExpandTools.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "shell/PlatformPath.h"

namespace Brindle {

using TovikFrameWork::ClassExpandTools;

void ProcedureCheckVersion::OnInit(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  m_subscriptions.Add(appfw::WebRequestSuccessEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureCheckVersion::OnWebRequestSuccess>(this));
  m_subscriptions.Add(appfw::WebRequestFailureEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureCheckVersion::OnWebRequestFailure>(this));
}

void ProcedureCheckVersion::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  // What an earlier visit left is reset before the handlers are subscribed; an old complete flag
  // would send the first update on before the new answer is there.
  m_CheckVersionComplete = false;
  m_NeedUpdateVersion = false;
  m_VersionInfo.reset();
  m_fallback.Clear();
  if (!m_subscriptions.SubscribeAll()) {
    appfw::FrameworkLog::Error("Event component is missing; the version check cannot follow its request.");
  }

  // The key comes first: even a failed check falls back on the last update, whose list it opens.
  // Until the check is done the game reads what that update (or the shipped game) holds, the
  // popup and the loading page included.
  const BuiltinDataComponent* data = GameEntry::BuiltinData();
  if (appfw::ResourceComponent* resource = GameEntry::Resource()) {
    if (data != nullptr && data->BuildInfo()) {
      // When FromHex cannot read the text, no key is set here, and the last complete resources are
      // taken into use all the same.
      if (const auto key = appfw::FromHex<32>(data->BuildInfo()->UpdatePublicKey))
        resource->SetUpdatePublicKey(*key);
    }
    resource->UseLastCompleteResources();
  }

  const std::string_view platform = PlatformPath::Current();
  if (platform.empty()) {
    // No request can be made for a platform the version server has no directory for.
    appfw::FrameworkLog::Error(
        ClassExpandTools::ToFormat("Platform '{0}' is not supported.", engine::AppInfo::PlatformName()));
    return;
  }
  const std::string format = data != nullptr && data->BuildInfo() ? data->BuildInfo()->CheckVersionUrl : "";
  const std::optional<std::string> url = PlatformPath::Format(format, platform);
  appfw::WebRequestComponent* web = GameEntry::WebRequest();
  // A missing format, an address that cannot be built and a missing web request component all end
  // alike: no request is sent and the fallback begins.
  if (format.empty() || !url || web == nullptr) {
    Fail("Check version failure, error message is 'there is no usable version-check address'.");
    return;
  }
  appfw::FrameworkLog::Info(*url);
  // This object goes along as user data, by which both answer handlers tell this request from
  // those made elsewhere.
  web->AddWebRequest(*url, appfw::UserData(this));
}

void ProcedureCheckVersion::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds,
                                     float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // The fallback is asked first and goes before any version result. It is given the real elapsed
  // time, not the game's, and once it returns true the boot skips the version list and the
  // resource check.
  if (m_fallback.Update(realElapseSeconds)) {
    ChangeState<ProcedurePreload>(owner);
    return;
  }
  if (!m_CheckVersionComplete) return;
  if (m_NeedUpdateVersion) {
    // The optional holds a value here, because the flag tested above is raised only after the
    // answer has been stored. The figures go into the owner's data before the change of state, so
    // that the next procedure can read them on entering.
    owner.SetData<appfw::VarInt32>("VersionListLength", m_VersionInfo->VersionListLength);
    owner.SetData<appfw::VarInt32>("VersionListHashCode", m_VersionInfo->VersionListHashCode);
    owner.SetData<appfw::VarInt32>("VersionListZipLength", m_VersionInfo->VersionListZipLength);
    owner.SetData<appfw::VarInt32>("VersionListZipHashCode", m_VersionInfo->VersionListZipHashCode);
    ChangeState<ProcedureUpdateVersion>(owner);
  } else {
    ChangeState<ProcedureCheckResources>(owner);
  }
}

void ProcedureCheckVersion::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  m_subscriptions.UnsubscribeAll();
  m_fallback.Clear();
  ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureCheckVersion::Fail(const std::string& message) {
  // Shown on the loading page, then the boot goes on with what it has (or stays without it).
  m_fallback.Begin(message);
}

void ProcedureCheckVersion::OnWebRequestSuccess(const appfw::EventSender& /*sender*/,
                                                appfw::GameEventArgs& args) {
  const auto& answered = static_cast<const appfw::WebRequestSuccessEventArgs&>(args);
  if (!appfw::Carries(answered.UserData, this)) return;
  // The answer is parsed into a local first and moved into the member only when it is good, so a
  // text that does not parse leaves m_VersionInfo as it was.
  std::optional<Brindle::VersionInfo> info =
      appfw::Json::ToObject<Brindle::VersionInfo>(answered.GetWebResponseText());
  if (!info) {
    appfw::FrameworkLog::Error("Parse VersionInfo failure.");
    Fail("Parse VersionInfo failure.");
    return;
  }
  m_VersionInfo = std::move(info);
  const BuiltinDataComponent* data = GameEntry::BuiltinData();
  // Used for the log line alone: 0 is shown when there is no build information, and no decision
  // depends on it.
  const int localInternal = data != nullptr && data->BuildInfo() ? data->BuildInfo()->InternalGameVersion : 0;
  appfw::FrameworkLog::Info(
      ClassExpandTools::ToFormat("Latest game version is '{0} ({1})', local game version is '{2} ({3})'.",
                                 m_VersionInfo->LatestGameVersion, m_VersionInfo->InternalGameVersion,
                                 engine::AppInfo::Version(), localInternal));

  // This is decided before the update prefix is set and before the complete flag is raised, so
  // OnUpdate has nothing to act on. Without the built-in data no popup is placed, but the boot
  // halts just the same.
  if (m_VersionInfo->ForceUpdateGame) {
    if (data != nullptr) PlaceBuiltinForm(data->ForceUpdatePopup());
    return;  // the boot goes no further
  }
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) {
    Fail("Check version failure, error message is 'there is no resource component'.");
    return;
  }
  std::string prefix = m_VersionInfo->UpdatePrefixUri;
  // Backslashes become forward slashes, so a\b\c is passed on as a/b/c.
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  // The address comes from the network: one that is not http or https is refused (and logged)
  // by the resource component, and every download from it then fails.
  resource->SetUpdatePrefixUri(prefix);
  m_CheckVersionComplete = true;
  // The prefix is already handed over when the list is checked. Any result other than NeedUpdate
  // leads to the resource check, not to the preload. Both flags are set within this one call, so
  // the update sees them together.
  m_NeedUpdateVersion = resource->CheckVersionList(m_VersionInfo->InternalResourceVersion) ==
                        appfw::CheckVersionListResult::NeedUpdate;
}

void ProcedureCheckVersion::OnWebRequestFailure(const appfw::EventSender& /*sender*/,
                                                appfw::GameEventArgs& args) {
  const auto& failed = static_cast<const appfw::WebRequestFailureEventArgs&>(args);
  if (!appfw::Carries(failed.UserData, this)) return;
  const std::string message =
      ClassExpandTools::ToFormat("Check version failure, error message is '{0}'.", failed.ErrorMessage);
  appfw::FrameworkLog::Warning(message);
  Fail(message);
}

}  // namespace Brindle
