/*
 * Supplies the default behaviour of a form's hooks: opening and closing switch the availability
 * and visibility flags together with the owner object's active flag, and the other hooks do
 * nothing.
 */
#include "appfw/ui/UiFormLogic.h"

#include "engine/scene/SceneObject.h"

namespace appfw {

void UiFormLogic::OnInit(const UserData& /*userData*/) {}

void UiFormLogic::OnRecycle() {}

void UiFormLogic::OnOpen(const UserData& /*userData*/) {
  // The flags change before the object is activated, so whatever activation runs already reads the
  // form as available.
  m_available = true;
  m_visible = true;
  Owner().SetActive(true);
}

void UiFormLogic::OnClose(bool /*isShutdown*/, const UserData& /*userData*/) {
  m_visible = false;
  m_available = false;
  Owner().SetActive(false);
}

void UiFormLogic::OnPause() {}

void UiFormLogic::OnResume() {}

void UiFormLogic::OnCover() {}

void UiFormLogic::OnReveal() {}

void UiFormLogic::OnRefocus(const UserData& /*userData*/) {}

void UiFormLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

void UiFormLogic::OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

void UiFormLogic::SetVisible(bool visible) {
  if (!m_available || m_visible == visible) return;
  m_visible = visible;
  Owner().SetActive(visible);
}

}  // namespace appfw
