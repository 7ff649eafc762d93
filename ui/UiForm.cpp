/*
 * Gives forms their shared life cycle: OnInit prepares the canvas, canvas group and full-size
 * rectangle, OnOpen and OnResume fade in, and Close fades out before the form manager is asked to
 * close. The fades run as routines of the form, and starting either direction stops all others, so
 * the latest request wins.
 */
#include "ui/UiForm.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"
#include "ui/GetOrAddComponent.h"
#include "ui/UIExtension.h"

namespace Brindle {

UiForm::UiForm() = default;
UiForm::~UiForm() = default;

void UiForm::Close() {
  Close(false);
}

void UiForm::Close(bool ignoreFade) {
  // Stops a fade-in still running, which would otherwise write the same alpha as the fade-out.
  // Routines started by a derived form end here too.
  StopAllRoutines();
  if (ignoreFade) {
    UIExtension::CloseUIForm(GameEntry::UI(), this);
    return;
  }
  StartRoutine(CloseCo(FadeTime));
}

void UiForm::PlayUISound(std::string_view soundName) {
  SoundExtension::PlayUISound(GameEntry::Sound(), soundName);
}

engine::Routine UiForm::CloseCo(float duration) {
  // Without a canvas group there is nothing to fade and the form closes straight away.
  if (engine::CanvasGroup* group = m_CanvasGroup.Get()) {
    co_await UIExtension::FadeToAlpha(*group, 0.0f, duration);
  }
  UIExtension::CloseUIForm(GameEntry::UI(), this);
}

void UiForm::OnInit(const appfw::UserData& userData) {
  appfw::UiFormLogic::OnInit(userData);
  engine::SceneObject& object = Owner();
  auto& canvas = GetOrAddComponent<engine::Canvas>(object);
  m_CachedCanvas = &canvas;
  canvas.SetOverrideSorting(true);
  // Must be read before OnDepthChanged first shifts the order, since later moves add this value as
  // the authored base.
  SetOriginalDepth(canvas.SortingOrder());

  m_CanvasGroup = &GetOrAddComponent<engine::CanvasGroup>(object);

  auto& rect = GetOrAddComponent<engine::RectTransform>(object);
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  rect.SetAnchoredPosition({0, 0});
  rect.SetSizeDelta({0, 0});
  object.GetTransform().SetLocalPosition({0, 0, 0});

  GetOrAddComponent<engine::GraphicRaycaster>(object);
}

void UiForm::OnOpen(const appfw::UserData& userData) {
  appfw::UiFormLogic::OnOpen(userData);
  FadeIn();
}

void UiForm::OnResume() {
  appfw::UiFormLogic::OnResume();
  FadeIn();
}

void UiForm::FadeIn() {
  engine::CanvasGroup* group = m_CanvasGroup.Get();
  if (group == nullptr) return;
  group->SetAlpha(0.0f);
  // Cancels whatever fade is running, a close in progress included: the form stays open.
  StopAllRoutines();
  StartRoutine(UIExtension::FadeToAlpha(*group, 1.0f, FadeTime));
}

void UiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  const int oldDepth = Depth();
  appfw::UiFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
  // With an authored order of 2, group depth 1 and position 3, the first delta is 1 + 300 - 2 + 2
  // = 301: the form's canvas goes from 2 to 303 and a nested one from 5 to 306, still 3 above.
  const int deltaDepth = uiGroupDepth + DepthFactor * depthInUIGroup - oldDepth + m_originalDepth;
  Owner().GetComponentsInChildren(m_CachedCanvasContainer, true);
  for (engine::Canvas* canvas : m_CachedCanvasContainer)
    canvas->SetSortingOrder(canvas->SortingOrder() + deltaDepth);
  m_CachedCanvasContainer.clear();
}

engine::Canvas* UiForm::CachedCanvas() const {
  return m_CachedCanvas.Get();
}

engine::CanvasGroup* UiForm::CanvasGroup() const {
  return m_CanvasGroup.Get();
}

int UiForm::Depth() const {
  const engine::Canvas* canvas = m_CachedCanvas.Get();
  return canvas != nullptr ? canvas->SortingOrder() : 0;
}

}  // namespace Brindle
