/*
 * Passes the manager's and group's calls on to the form's logic component, and tells the manager
 * when the form goes away. The logic is looked up through its handle for each call, so once it is
 * gone the calls do nothing.
 */
#include "appfw/ui/UIForm.h"

#include "appfw/ui/UIComponent.h"
#include "appfw/ui/UIFormLogic.h"

namespace appfw {

UIForm::~UIForm() {
  // An instance that never entered a live scene gets no OnDestroyed; the manager must still
  // forget it before its memory goes.
  if (UIComponent* manager = m_manager.Get()) manager->Forget(*this);
}

UIFormLogic* UIForm::Logic() const {
  return m_logic.Get();
}

// Clearing the handle afterwards keeps the destructor from calling Forget a second time.
void UIForm::OnDestroyed() {
  if (UIComponent* manager = m_manager.Get()) manager->Forget(*this);
  m_manager = {};
}

// Called for a new instance only; one reused from the pool goes straight to Open.
void UIForm::Init(const UserData& userData) {
  if (UIFormLogic* logic = Logic()) logic->OnInit(userData);
}

// Follows Close, when the instance is already inactive but not yet in the pool.
void UIForm::Recycle() {
  if (UIFormLogic* logic = Logic()) logic->OnRecycle();
}

void UIForm::Open(const UserData& userData) {
  if (UIFormLogic* logic = Logic()) logic->OnOpen(userData);
}

// isShutdown is true while the manager closes its forms in OnShutdown.
void UIForm::Close(bool isShutdown, const UserData& userData) {
  if (UIFormLogic* logic = Logic()) logic->OnClose(isShutdown, userData);
}

void UIForm::Pause() {
  if (UIFormLogic* logic = Logic()) logic->OnPause();
}

void UIForm::Resume() {
  if (UIFormLogic* logic = Logic()) logic->OnResume();
}

void UIForm::Cover() {
  if (UIFormLogic* logic = Logic()) logic->OnCover();
}

void UIForm::Reveal() {
  if (UIFormLogic* logic = Logic()) logic->OnReveal();
}

void UIForm::Refocus(const UserData& userData) {
  if (UIFormLogic* logic = Logic()) logic->OnRefocus(userData);
}

void UIForm::Update(float elapseSeconds, float realElapseSeconds) {
  if (UIFormLogic* logic = Logic()) logic->OnUpdate(elapseSeconds, realElapseSeconds);
}

void UIForm::DepthChanged(int uiGroupDepth, int depthInUIGroup) {
  if (UIFormLogic* logic = Logic()) logic->OnDepthChanged(uiGroupDepth, depthInUIGroup);
}

}  // namespace appfw
