/*
 * Ties a placed form instance to its manager and passes the hook calls of manager and group on to
 * the form's logic. The logic is looked up again for each call, so once it is gone the hooks are
 * skipped while the manager can still close and recycle the form. When the instance is destroyed
 * it has the manager drop it from its groups and pool, which hold plain pointers.
 */
#include "appfw/ui/UiFormHandle.h"

#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormLogic.h"

namespace appfw {

UiFormHandle::~UiFormHandle() {
  // An instance that never entered a live scene gets no OnDestroyed; the manager must still
  // forget it before its memory goes.
  if (UiComponent* manager = m_manager.Get()) manager->Forget(*this);
}

UiFormLogic* UiFormHandle::Logic() const {
  return m_logic.Get();
}

void UiFormHandle::OnDestroyed() {
  if (UiComponent* manager = m_manager.Get()) manager->Forget(*this);
  // With the link cleared, the destructor does not call Forget a second time.
  m_manager = {};
}

void UiFormHandle::Init(const UserData& userData) {
  if (UiFormLogic* logic = Logic()) logic->OnInit(userData);
}

void UiFormHandle::Recycle() {
  if (UiFormLogic* logic = Logic()) logic->OnRecycle();
}

void UiFormHandle::Open(const UserData& userData) {
  if (UiFormLogic* logic = Logic()) logic->OnOpen(userData);
}

void UiFormHandle::Close(bool isShutdown, const UserData& userData) {
  if (UiFormLogic* logic = Logic()) logic->OnClose(isShutdown, userData);
}

void UiFormHandle::Pause() {
  if (UiFormLogic* logic = Logic()) logic->OnPause();
}

void UiFormHandle::Resume() {
  if (UiFormLogic* logic = Logic()) logic->OnResume();
}

void UiFormHandle::Cover() {
  if (UiFormLogic* logic = Logic()) logic->OnCover();
}

void UiFormHandle::Reveal() {
  if (UiFormLogic* logic = Logic()) logic->OnReveal();
}

void UiFormHandle::Refocus(const UserData& userData) {
  if (UiFormLogic* logic = Logic()) logic->OnRefocus(userData);
}

void UiFormHandle::Update(float elapseSeconds, float realElapseSeconds) {
  if (UiFormLogic* logic = Logic()) logic->OnUpdate(elapseSeconds, realElapseSeconds);
}

void UiFormHandle::DepthChanged(int uiGroupDepth, int depthInUIGroup) {
  if (UiFormLogic* logic = Logic()) logic->OnDepthChanged(uiGroupDepth, depthInUIGroup);
}

}  // namespace appfw
