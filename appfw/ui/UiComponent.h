#pragma once

// The UI form manager. Forms live in named groups (UiGroup) with depths; a form is opened by the
// asset path of its template in a group and gets a serial id (1, 2, 3, ... in request order).
// The template is loaded through the ResourceComponent and a copy placed under the group's
// object; its root must carry a UiFormLogic. A closed form's instance is kept, deactivated, in a
// pool per asset and reused by the next open of the same asset. Results are announced on the
// event bus (UiFormEvents.h) when one is registered. Main thread only.
//
// Opening a form: OnInit (new instances only), the group puts it on top, OnOpen, the group
// refreshes (UiGroup::Refresh), the success event. Closing: the group takes it out (OnCover and
// OnPause first if needed), OnClose, the group refreshes, the complete event, then OnRecycle and
// the pool. Hooks may open, close and refocus forms, themselves included.
//
// Failures (unknown group, missing or broken template, no UiFormLogic on the template's root, no
// resource component) are logged as errors naming the asset and the reason, and announced with
// OpenUiFormFailureEventArgs; nothing is opened.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace appfw {

struct Asset;
class UiFormHandle;
class UiGroup;

// One group the component creates at start: its name and depth.
struct UiGroupConfig {
  std::string name;
  std::int32_t depth = 0;
  void Reflect(engine::FieldVisitor& visitor);
};

class UiComponent final : public FrameworkComponent {
 public:
  UiComponent();
  ~UiComponent() override;

  int UpdateOrder() const override { return UpdateOrders::UI; }
  void Reflect(engine::FieldVisitor& visitor) override;
  // Creates the configured groups.
  void OnCreated() override;
  // Every open form's OnUpdate, with the frame's scaled and unscaled seconds.
  void Tick() override;
  void OnDestroyed() override;
  // Closes every open form (OnClose with isShutdown true) and cancels every load.
  void OnShutdown(ShutdownType type) override;

  // Groups. A new group gets an object under the instance root (its name is the group's) with a
  // group helper of the configured kind. A name already used is refused (false, warning).
  bool AddUiGroup(std::string_view uiGroupName, int depth = 0);
  bool HasUiGroup(std::string_view uiGroupName) const;
  // The group, or null; the component owns it.
  UiGroup* GetUiGroup(std::string_view uiGroupName) const;
  // Every group, in the order they were added.
  std::vector<UiGroup*> GetAllUiGroups() const;
  int UiGroupCount() const { return static_cast<int>(m_groups.size()); }
  // The object form instances are placed under (null when none is assigned or it is gone).
  engine::SceneObject* InstanceRoot() const;

  // Opens the template `uiFormAssetName` in the group: at once from the pool when an instance is
  // there, else after its load (`priority`: higher loads first). Returns the request's serial id,
  // also on failure.
  int OpenUiForm(std::string_view uiFormAssetName, std::string_view uiGroupName, int priority = 0,
                 bool pauseCoveredUiForm = false, UserData userData = {});

  // Requests still waiting for their template.
  bool IsLoadingUiForm(int serialId) const;
  bool IsLoadingUiForm(std::string_view uiFormAssetName) const;
  // Open forms (in some group).
  bool HasUiForm(int serialId) const;
  bool HasUiForm(std::string_view uiFormAssetName) const;
  // The open form with this serial id / the first open form of this asset; null if none.
  UiFormHandle* GetUiForm(int serialId) const;
  UiFormHandle* GetUiForm(std::string_view uiFormAssetName) const;
  std::vector<UiFormHandle*> GetUiForms(std::string_view uiFormAssetName) const;
  // Every open form, group by group (in the order the groups were added), top first.
  std::vector<UiFormHandle*> GetAllLoadedUiForms() const;
  // Serial ids of the requests still loading, in request order.
  std::vector<int> GetAllLoadingUiFormSerialIds() const;

  // Closes the form with this serial id. A request still loading is cancelled: its template is
  // dropped when it arrives and no event is fired for it. An unknown id is a warning.
  void CloseUiForm(int serialId, UserData userData = {});
  // Closes an open form; a form that is not open (null, closing, closed) is a warning.
  void CloseUiForm(UiFormHandle* uiForm, UserData userData = {});
  void CloseAllLoadedUiForms(const UserData& userData = {});
  void CloseAllLoadingUiForms();

  // Moves an open form to the top of its group, refreshes the group, then OnRefocus.
  void RefocusUiForm(UiFormHandle* uiForm, const UserData& userData = {});

  // Closed instances kept for reuse, of one asset / in total.
  int PooledCount(std::string_view uiFormAssetName) const;
  int PooledCount() const;

  const std::string& UiGroupHelperTypeName() const { return m_uiGroupHelperTypeName; }

 private:
  friend class UiFormHandle;

  struct OpenRequest {
    int serialId = 0;
    std::string assetName;
    std::string groupName;
    bool pauseCoveredUiForm = false;
  };

  void OnLoadSuccess(const OpenRequest& request, const Asset& asset, float duration,
                     const UserData& userData);
  void OnLoadFailure(const OpenRequest& request, const std::string& message, const UserData& userData);
  void OpenInstance(UiFormHandle& form, const OpenRequest& request, UiGroup& group, bool isNewInstance,
                    float duration, const UserData& userData);
  void Fail(const OpenRequest& request, const std::string& reason, const UserData& userData);
  void Recycle(UiFormHandle& form);
  UiFormHandle* TakeFromPool(std::string_view uiFormAssetName);
  // Drops every reference to `form`, whose instance is going away.
  void Forget(UiFormHandle& form);
  void DetachAllForms();

  std::vector<UiGroupConfig> m_uiGroups;
  std::string m_uiGroupHelperTypeName = "DefaultUiGroupHelper";
  engine::Handle<engine::SceneObject> m_instanceRoot;

  std::vector<std::unique_ptr<UiGroup>> m_groups;
  std::map<int, std::string> m_loading;  // serial id -> asset path, of requests waiting for a template
  std::set<int> m_cancelled;             // requests closed while loading
  std::unordered_map<std::string, std::vector<UiFormHandle*>> m_pool;
  std::vector<std::pair<engine::Handle<UiFormHandle>, int>> m_updating;  // reused by Tick
  int m_serial = 0;
  bool m_isShutdown = false;
};

}  // namespace appfw
