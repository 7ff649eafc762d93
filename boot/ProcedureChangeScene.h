#pragma once

// Leaves whatever ran before and loads the next scene: stops every sound, hides every entity,
// unloads every loaded scene, sets the game speed back to normal, opens the main view, and loads
// the scene the procedure data names ("NextSceneId"). Goes on to ProcedureMain once that scene
// has loaded; a scene that fails is logged and the procedure stays.

#include "appfw/event/EventHandler.h"
#include "appfw/procedure/ProcedureBase.h"
#include "boot/EventSubscriptions.h"

namespace appfw {
class GameEventArgs;
}

namespace Brindle {

class ProcedureChangeScene final : public appfw::ProcedureBase {
 public:
  // The form the game's screens start from, and its group.
  static constexpr const char* MainViewForm = "Main/MainView";
  static constexpr const char* MainViewGroup = "Default";

  void OnInit(appfw::ProcedureOwner& owner) override;
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  bool IsChangeSceneComplete() const { return m_IsChangeSceneComplete; }

 private:
  void OnLoadSceneSuccess(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnLoadSceneFailure(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnLoadSceneUpdate(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnLoadSceneDependencyAsset(const appfw::EventSender& sender, appfw::GameEventArgs& args);

  EventSubscriptions m_subscriptions;
  bool m_IsChangeSceneComplete = false;
};

}  // namespace Brindle
