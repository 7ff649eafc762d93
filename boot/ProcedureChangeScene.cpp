/*
 * Drives a scene change by events: entering clears out the old sounds, entities and scenes and
 * starts the load, the load's handlers record or log what happens, and the per-frame update acts
 * on the recorded flag. The procedure sends itself along as user data, and each handler drops
 * events that carry something else, so loads started elsewhere do not move it on. The handlers
 * must be on the bus before the load starts, and they come off it on leave.
 */
#include "boot/ProcedureChangeScene.h"

#include <cstdio>
#include <string>

#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkLog.h"
#include "appfw/entity/EntityComponent.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/scene/SceneComponent.h"
#include "appfw/scene/SceneEvents.h"
#include "appfw/sound/SoundComponent.h"
#include "boot/ProcedureMain.h"
#include "framework/ClassExpandTools.h"
#include "shell/AssetUtil.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "ui/UIExtension.h"

namespace Brindle {

using TovikFrameWork::ClassExpandTools;

namespace {

// A share as a percentage with two decimals: 0.5 -> "50.00%".
std::string Percent(float progress) {
  // Room for 31 characters and the terminator; snprintf cuts a longer text short instead of
  // writing past the end. The doubled percent sign prints as one, so 0.256 gives "25.60%".
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(progress) * 100.0);
  return text;
}

}  // namespace

void ProcedureChangeScene::OnInit(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  // The handlers are added here and not in OnEnter because the list is not emptied on leave:
  // adding them on each enter would subscribe them twice on the second visit.
  m_subscriptions.Add(appfw::LoadSceneSuccessEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureChangeScene::OnLoadSceneSuccess>(this));
  m_subscriptions.Add(appfw::LoadSceneFailureEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureChangeScene::OnLoadSceneFailure>(this));
  m_subscriptions.Add(appfw::LoadSceneUpdateEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureChangeScene::OnLoadSceneUpdate>(this));
  m_subscriptions.Add(appfw::LoadSceneDependencyAssetEventArgs::EventId,
                      appfw::EventHandler::Bind<&ProcedureChangeScene::OnLoadSceneDependencyAsset>(this));
}

void ProcedureChangeScene::OnEnter(appfw::ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  // A flag left true by an earlier scene change would send the first update on to ProcedureMain
  // before the new scene has loaded.
  m_IsChangeSceneComplete = false;
  // Subscribing comes before the load request, so that an event raised during that call still
  // finds its handler. Without a bus the load is started all the same, but the flag stays false
  // and the procedure does not move on.
  if (!m_subscriptions.SubscribeAll()) {
    appfw::FrameworkLog::Error("Event component is missing; the scene change cannot follow its load.");
  }

  // Loading and loaded items are handled by separate calls, here and for the entities below;
  // clearing only the loaded ones would let those still on their way turn up in the new scene.
  if (appfw::SoundComponent* sound = GameEntry::Sound()) {
    sound->StopAllLoadingSounds();
    sound->StopAllLoadedSounds();
  }
  if (appfw::EntityComponent* entity = GameEntry::Entity()) {
    entity->HideAllLoadingEntities();
    entity->HideAllLoadedEntities();
  }
  appfw::SceneComponent* scene = GameEntry::Scene();
  if (scene != nullptr) {
    for (const std::string& loaded : scene->GetLoadedSceneAssetNames()) scene->UnloadScene(loaded);
  }
  if (appfw::BaseComponent* base = GameEntry::Base()) base->ResetNormalGameSpeed();

  UIExtension::OpenUI(GameEntry::UI(), MainViewForm, MainViewGroup, false, false, appfw::UserData(this));

  // The procedure that leads here must have stored the name beforehand; ProcedurePreload puts
  // "Main" there. It is a short scene name, which AssetUtil turns into the asset name for the
  // load.
  const std::string sceneName = owner.GetData<appfw::VarString>(Constant::ProcedureData::NextSceneId);
  if (scene == nullptr) {
    appfw::FrameworkLog::Error("Scene component is missing; the scene '" + sceneName + "' cannot be loaded.");
    return;
  }
  scene->LoadScene(AssetUtil::GetSceneAsset(sceneName), Constant::AssetPriority::SceneAsset,
                   appfw::UserData(this));
}

void ProcedureChangeScene::OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds,
                                    float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // The state is changed here because this call is given the owner, which the event handlers are
  // not.
  if (m_IsChangeSceneComplete) ChangeState<ProcedureMain>(owner);
}

void ProcedureChangeScene::OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) {
  // This happens on shutdown as well, since isShutdown is not looked at: the handlers are bound to
  // this object and must not stay on the bus after it.
  m_subscriptions.UnsubscribeAll();
  ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureChangeScene::OnLoadSceneSuccess(const appfw::EventSender& /*sender*/,
                                              appfw::GameEventArgs& args) {
  // The cast is unchecked. It holds because OnInit pairs this handler with this event type's id; a
  // wrong pairing there would read the arguments as the wrong type.
  const auto& loaded = static_cast<const appfw::LoadSceneSuccessEventArgs&>(args);
  if (!appfw::Carries(loaded.UserData(), this)) return;
  appfw::FrameworkLog::Info(ClassExpandTools::ToFormat("Load scene '{0}' OK.", loaded.SceneAssetName()));
  m_IsChangeSceneComplete = true;
}

// Logged as an error, not as information: the boot stops here for good, and the log is where a
// player's report will find why.
void ProcedureChangeScene::OnLoadSceneFailure(const appfw::EventSender& /*sender*/,
                                              appfw::GameEventArgs& args) {
  const auto& failed = static_cast<const appfw::LoadSceneFailureEventArgs&>(args);
  if (!appfw::Carries(failed.UserData(), this)) return;
  appfw::FrameworkLog::Error(ClassExpandTools::ToFormat("Load scene '{0}' failure, error message '{1}'.",
                                                        failed.SceneAssetName(), failed.ErrorMessage()));
}

void ProcedureChangeScene::OnLoadSceneUpdate(const appfw::EventSender& /*sender*/,
                                             appfw::GameEventArgs& args) {
  const auto& update = static_cast<const appfw::LoadSceneUpdateEventArgs&>(args);
  if (!appfw::Carries(update.UserData(), this)) return;
  appfw::FrameworkLog::Info(ClassExpandTools::ToFormat("Load scene '{0}' update, progress '{1}'.",
                                                       update.SceneAssetName(), Percent(update.Progress())));
}

void ProcedureChangeScene::OnLoadSceneDependencyAsset(const appfw::EventSender& /*sender*/,
                                                      appfw::GameEventArgs& args) {
  const auto& dependency = static_cast<const appfw::LoadSceneDependencyAssetEventArgs&>(args);
  if (!appfw::Carries(dependency.UserData(), this)) return;
  appfw::FrameworkLog::Info(ClassExpandTools::ToFormat(
      "Load scene '{0}' dependency asset '{1}', count '{2}/{3}'.", dependency.SceneAssetName(),
      dependency.DependencyAssetName(), dependency.LoadedCount(), dependency.TotalCount()));
}

}  // namespace Brindle
