/*
 * Gives the form hooks their default behaviour: opening and closing switch the owner object on and
 * off and keep two flags in step with it, while the other hooks do nothing.
 */
#include "appfw/ui/UIFormLogic.h"

#include "engine/scene/SceneObject.h"

namespace appfw {

void UIFormLogic::OnInit(const UserData& /*userData*/) {}

void UIFormLogic::OnRecycle() {}

void UIFormLogic::OnOpen(const UserData& /*userData*/) {
  m_available = true;
  m_visible = true;
  Owner().SetActive(true);
}

void UIFormLogic::OnClose(bool /*isShutdown*/, const UserData& /*userData*/) {
  m_visible = false;
  m_available = false;
  Owner().SetActive(false);
}

void UIFormLogic::OnPause() {}

void UIFormLogic::OnResume() {}

void UIFormLogic::OnCover() {}

void UIFormLogic::OnReveal() {}

void UIFormLogic::OnRefocus(const UserData& /*userData*/) {}

void UIFormLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

void UIFormLogic::OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

void UIFormLogic::SetVisible(bool visible) {
  // Only OnOpen makes the form available, so a closed form cannot be shown from here. An unchanged
  // value returns early and leaves SetActive alone.
  if (!m_available || m_visible == visible) return;
  m_visible = visible;
  Owner().SetActive(visible);
}

}  // namespace appfw
