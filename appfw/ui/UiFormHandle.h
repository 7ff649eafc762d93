#pragma once

// The form manager's handle of one form instance: a component that the manager adds to the root
// of every copy it places, beside the form's logic. It says which open request the instance
// serves now (serial id, asset, group, pause flag); a pooled instance keeps its handle and gets
// a new serial id when it is opened again. The scene owns it; a Handle<UiFormHandle> tests false once
// the instance is destroyed.

#include <string>

#include "appfw/base/UserData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace appfw {

class UiComponent;
class UiFormLogic;
class UiGroup;

class UiFormHandle final : public engine::Component {
 public:
  ~UiFormHandle() override;

  // The serial id of the open request this instance serves (the last one, once closed).
  int SerialId() const { return m_serialId; }
  // The asset path of the form's template.
  const std::string& UiFormAssetName() const { return m_assetName; }
  // The group the form is open in (the last one, once closed); null once the manager is gone.
  appfw::UiGroup* UiGroup() const { return m_group; }
  // Whether the forms below this one in its group are paused while it is open.
  bool PauseCoveredUiForm() const { return m_pauseCoveredUiForm; }
  // The form's behaviour on the same object; null if it was destroyed.
  UiFormLogic* Logic() const;
  // Open in its group (not loading, closing, closed or pooled).
  bool IsOpen() const { return m_state == State::Open; }

  void OnDestroyed() override;

 private:
  friend class UiComponent;
  friend class UiGroup;

  enum class State { Closed, Open, Closing };

  // The logic's hooks; each does nothing when the logic is gone.
  void Init(const UserData& userData);
  void Recycle();
  void Open(const UserData& userData);
  void Close(bool isShutdown, const UserData& userData);
  void Pause();
  void Resume();
  void Cover();
  void Reveal();
  void Refocus(const UserData& userData);
  void Update(float elapseSeconds, float realElapseSeconds);
  void DepthChanged(int uiGroupDepth, int depthInUIGroup);

  engine::Handle<UiComponent> m_manager;
  engine::Handle<UiFormLogic> m_logic;
  appfw::UiGroup* m_group = nullptr;
  std::string m_assetName;
  int m_serialId = 0;
  bool m_pauseCoveredUiForm = false;
  State m_state = State::Closed;
};

}  // namespace appfw
