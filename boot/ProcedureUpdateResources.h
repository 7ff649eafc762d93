#pragma once

// Downloads every resource the check found missing or out of date while the loading page shows
// the progress: "3/10, 1.50 MB/6.00 MB, 25%, 0 Bytes/s". Goes on to the preload once all have
// arrived; when some run out of tries, the failure is shown and the boot goes on with the last
// complete resources (UpdateFallback.h). On the desktop there is no carrier-only network, so the
// download always starts at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appfw/event/EventHandler.h"
#include "appfw/procedure/ProcedureBase.h"
#include "boot/EventSubscriptions.h"
#include "boot/UpdateFallback.h"
#include "engine/scene/Handle.h"

namespace appfw {
class GameEventArgs;
}
namespace engine {
class SceneObject;
}

namespace Brindle {

class LoadingPage;

// One resource being downloaded and the bytes received for it so far.
class UpdateLengthData {
 public:
  explicit UpdateLengthData(std::string name) : m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }
  int Length = 0;

 private:
  std::string m_name;
};

class ProcedureUpdateResources final : public appfw::ProcedureBase {
 public:
  void OnInit(appfw::ProcedureOwner& owner) override;
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  // Places the loading page (once) and asks for every resource to be downloaded. `userData` is
  // not used.
  void StartUpdateResources(const void* userData);

  bool UpdateResourcesComplete() const { return m_UpdateResourcesComplete; }
  int UpdateCount() const { return m_UpdateCount; }
  int UpdateSuccessCount() const { return m_UpdateSuccessCount; }
  const std::vector<UpdateLengthData>& LengthData() const { return m_UpdateLengthData; }
  // The placed loading page, or null.
  LoadingPage* Page() const;

 private:
  void RefreshProgress();
  UpdateLengthData* Find(const std::string& name);
  void OnResourceUpdateStart(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnResourceUpdateChanged(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnResourceUpdateSuccess(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnResourceUpdateFailure(const appfw::EventSender& sender, appfw::GameEventArgs& args);
  void OnUpdateResourcesComplete(const std::string& resourceGroup, bool result);

  bool m_UpdateResourcesComplete = false;
  int m_UpdateCount = 0;
  std::int64_t m_UpdateTotalZipLength = 0;
  int m_UpdateSuccessCount = 0;
  std::vector<UpdateLengthData> m_UpdateLengthData;
  engine::Handle<engine::SceneObject> loadingPage;  // NOLINT(readability-identifier-naming)
  std::shared_ptr<ProcedureUpdateResources*> m_callbackTarget;
  UpdateFallback m_fallback;
  EventSubscriptions m_subscriptions;
};

}  // namespace Brindle
