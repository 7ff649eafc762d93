#pragma once

// Loads what the game needs before its scene: asks the remote configuration for fresh values and
// loads the data tables ("GirlEvent", then "Level"). Once every table it started has loaded it
// names the next scene ("Main") and goes on to the scene change. A table that fails is an error
// log and the procedure stays; nothing is retried.

#include <map>
#include <string>

#include "appfw/event/EventHandler.h"
#include "appfw/procedure/ProcedureBase.h"
#include "boot/EventSubscriptions.h"

namespace appfw {
class GameEventArgs;
}

namespace Brindle {

class ProcedurePreload final : public appfw::ProcedureBase {
 public:
  void OnInit(appfw::ProcedureOwner& owner) override;
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  // Asset name -> loaded, for every table this procedure started (and every config result that
  // carried it).
  const std::map<std::string, bool>& LoadedFlag() const { return m_LoadedFlag; }

 private:
  void PreloadResources();
  void LoadDataTable(const std::string& dataTableName);

  void OnLoadConfigSuccess(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnLoadConfigFailure(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnLoadDataTableSuccess(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnLoadDataTableFailure(const appfw::EventSender& sender, appfw::GameEventArgs& args);

  EventSubscriptions m_subscriptions;
  std::map<std::string, bool> m_LoadedFlag;
};

}  // namespace Brindle
