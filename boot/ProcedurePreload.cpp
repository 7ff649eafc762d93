/*
 * Starts the loading of the data tables AssetUtil names and holds the boot until they have
 * arrived. m_LoadedFlag is the shared tally: LoadDataTable enters an asset as false, a success
 * handler turns it true, and the update moves on when no false is left. A failed load leaves its
 * entry false, so the boot stays here with the error in the log. The remote configuration is
 * fetched too but has no entry, so the boot does not wait for it.
 */
#include "boot/ProcedurePreload.h"

#include "appfw/base/FrameworkLog.h"
#include "appfw/config/ConfigEvents.h"
#include "appfw/datatable/LoadDataTableFailureEventArgs.h"
#include "appfw/datatable/LoadDataTableSuccessEventArgs.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "boot/ProcedureChangeScene.h"
#include "framework/ClassExpandTools.h"
#include "game/flow/DataTableExtension.h"
#include "platform/RemoteConfigComponent.h"
#include "shell/AssetUtil.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"

namespace Brindle {

using TovikFrameWork::ClassExpandTools;

void ProcedurePreload::OnInit(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  m_subscriptions.Add(appfw::LoadConfigSuccessEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedurePreload::OnLoadConfigSuccess>(this));
  m_subscriptions.Add(appfw::LoadConfigFailureEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedurePreload::OnLoadConfigFailure>(this));
  m_subscriptions.Add(appfw::LoadDataTableSuccessEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedurePreload::OnLoadDataTableSuccess>(this));
  m_subscriptions.Add(appfw::LoadDataTableFailureEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedurePreload::OnLoadDataTableFailure>(this));
}

void ProcedurePreload::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  // Subscribed before the loads start, so that one finishing at once is still recorded. Without a
  // bus no entry can turn true.
  if (!m_subscriptions.SubscribeAll()) {
    appfw::FrameworkLog::Error("Event component is missing; the preload cannot follow its loads.");
  }
  // Emptied before PreloadResources fills it again; an unfinished entry from an earlier visit
  // would otherwise hold the boot back.
  m_LoadedFlag.clear();
  PreloadResources();
}

void ProcedurePreload::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // One unfinished asset ends this frame's update: with true, true, false the third returns. An
  // empty map falls through, so with no data tables the boot moves on in the first update.
  for (const auto& [assetName, loaded] : m_LoadedFlag) {
    if (!loaded) return;
  }
  // ProcedureChangeScene reads this value while it is being entered, so it must be set before the
  // change of state.
  owner.SetData<appfw::VarString>(Constant::ProcedureData::NextSceneId, "Main");
  ChangeState<ProcedureChangeScene>(owner);
}

void ProcedurePreload::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  m_subscriptions.UnsubscribeAll();
  ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedurePreload::PreloadResources() {
  if (GameEntry::RemoteConfig != nullptr) GameEntry::RemoteConfig->fetchConfig();
  for (const std::string& name : AssetUtil::GetDataTableNames()) LoadDataTable(name);
}

void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
  const std::string assetName = AssetUtil::GetDataTableAsset(dataTableName, true);
  // The entry is made before the load is requested: in the other order, a success raised during
  // the call would be overwritten with false. The key is the asset name, not the table name,
  // because that is what the events report.
  m_LoadedFlag[assetName] = false;
  DataTableExtension::LoadDataTable(GameEntry::DataTable(), dataTableName, assetName, appfw::UserData(this));
}

void ProcedurePreload::OnLoadConfigSuccess(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& args) {
  const auto& loaded = static_cast<const appfw::LoadConfigSuccessEventArgs&>(args);
  if (!appfw::Carries(loaded.UserData(), this)) return;
  // An asset name not yet in the map is added here, already true, so it does not hold the boot
  // back.
  m_LoadedFlag[loaded.ConfigAssetName()] = true;
  appfw::FrameworkLog::Info(ClassExpandTools::ToFormat("Load config '{0}' OK.", loaded.ConfigAssetName()));
}

void ProcedurePreload::OnLoadConfigFailure(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& args) {
  const auto& failed = static_cast<const appfw::LoadConfigFailureEventArgs&>(args);
  if (!appfw::Carries(failed.UserData(), this)) return;
  appfw::FrameworkLog::Error(
      ClassExpandTools::ToFormat("Can not load config '{0}' from '{1}' with error message '{2}'.",
                                 failed.ConfigAssetName(), failed.ConfigAssetName(), failed.ErrorMessage()));
}

void ProcedurePreload::OnLoadDataTableSuccess(const appfw::EventSender& /*sender*/,
                                              appfw::GameEventArgs& args) {
  const auto& loaded = static_cast<const appfw::LoadDataTableSuccessEventArgs&>(args);
  if (!appfw::Carries(loaded.UserData(), this)) return;
  // The reported name must match the one LoadDataTable stored exactly; a different spelling would
  // add a second, true entry and leave the awaited one false.
  m_LoadedFlag[loaded.DataTableAssetName()] = true;
  appfw::FrameworkLog::Info(
      ClassExpandTools::ToFormat("Load data table '{0}' OK.", loaded.DataTableAssetName()));
}

void ProcedurePreload::OnLoadDataTableFailure(const appfw::EventSender& /*sender*/,
                                              appfw::GameEventArgs& args) {
  const auto& failed = static_cast<const appfw::LoadDataTableFailureEventArgs&>(args);
  if (!appfw::Carries(failed.UserData(), this)) return;
  // No new attempt is made and the entry stays false, so the update keeps returning early from
  // here on.
  appfw::FrameworkLog::Error(ClassExpandTools::ToFormat(
      "Can not load data table '{0}' from '{1}' with error message '{2}'.", failed.DataTableAssetName(),
      failed.DataTableAssetName(), failed.ErrorMessage()));
}

}  // namespace Brindle
