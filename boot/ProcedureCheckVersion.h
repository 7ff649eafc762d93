#pragma once

// Asks the version server what the latest version is: the build information's CheckVersionUrl
// for this platform's directory. A forced game update shows the force-update popup and goes no
// further; otherwise the update prefix is taken and the version list is checked against the
// announced resource version. A failed request or an answer that does not parse is logged; then
// the boot goes on with the resources it has (UpdateFallback.h).

#include <optional>

#include "appfw/event/EventHandler.h"
#include "appfw/procedure/ProcedureBase.h"
#include "boot/EventSubscriptions.h"
#include "boot/UpdateFallback.h"
#include "shell/VersionInfo.h"

namespace appfw {
class GameEventArgs;
}

namespace Brindle {

class ProcedureCheckVersion final : public appfw::ProcedureBase {
 public:
  void OnInit(appfw::ProcedureOwner& owner) override;
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  bool CheckVersionComplete() const { return m_CheckVersionComplete; }
  bool NeedUpdateVersion() const { return m_NeedUpdateVersion; }
  const std::optional<Brindle::VersionInfo>& VersionInfo() const { return m_VersionInfo; }

 private:
  void OnWebRequestSuccess(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnWebRequestFailure(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void Fail(const std::string& message);

  bool m_CheckVersionComplete = false;
  bool m_NeedUpdateVersion = false;
  std::optional<Brindle::VersionInfo> m_VersionInfo;
  UpdateFallback m_fallback;
  EventSubscriptions m_subscriptions;
};

}  // namespace Brindle
