/*
 * Wraps the form manager's open, find and close calls behind short form names, and builds the
 * fades used by forms. Each manager call first passes CheckManager, then turns the name into an
 * asset path, the key for every lookup here. FadeToAlpha and SmoothValue share one coroutine,
 * Blend, and differ only in how they read and write the value; the caller has to start or await
 * the routine they return.
 */
#include "ui/UIExtension.h"

#include <string>

#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormHandle.h"
#include "appfw/ui/UiGroup.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "shell/AssetUtil.h"
#include "shell/Constant.h"
#include "ui/UiForm.h"

namespace Brindle {

namespace {

// Returns whether the caller may go on; `operation` and `name` serve only the warning text.
bool CheckManager(const appfw::UiComponent* uiComponent, std::string_view operation, std::string_view name) {
  if (uiComponent != nullptr) return true;
  engine::Log::Warning("UIExtension." + std::string(operation) + " without a form manager, form '" +
                       std::string(name) + "' skipped");
  return false;
}

// The open form of that asset, manager-wide for an empty group name, else in that group.
appfw::UiFormHandle* FindForm(appfw::UiComponent& uiComponent, const std::string& assetName,
                              std::string_view uiGroupName) {
  if (uiGroupName.empty()) return uiComponent.GetUiForm(assetName);
  appfw::UiGroup* group = uiComponent.GetUiGroup(uiGroupName);
  return group != nullptr ? group->GetUiForm(assetName) : nullptr;
}

// Blends the value behind `Target` (read with Get, written with Set) from where it is to `to`,
// one step per rendered frame; a target destroyed meanwhile ends the blend.
template <class Target, class Get, class Set>
engine::Routine Blend(engine::Handle<Target> target, float to, float duration, Get get, Set set) {
  // The handle is held by value in the coroutine, so it can be tested after the target is gone.
  if (!target) co_return;
  if (duration <= 0.0f) {
    set(*target, to);
    co_return;
  }
  // Read when the blend runs, so a fade that replaces a half-finished one continues from the
  // current value without a jump.
  const float from = get(*target);
  float elapsed = 0.0f;
  while (elapsed < duration) {
    // Time is added before the step, so the first frame already moves the value: from 1 to 0 over
    // 0.3 seconds, a frame of 0.1 gives 1 - 0.1 / 0.3, about 0.67. While DeltaTime is 0 the value
    // stands still and the routine keeps waiting.
    elapsed += engine::Time::DeltaTime();
    set(*target, engine::math::Lerp(from, to, elapsed / duration));
    co_await engine::EndOfFrame{};
    // The target may have been destroyed during the wait, so it is tested again before the next
    // write.
    if (!target) co_return;
  }
  set(*target, to);
}

}  // namespace

std::optional<int> UIExtension::OpenUI(appfw::UiComponent* uiComponent, std::string_view uiFormName,
                                       std::string_view uiGroupName, bool allowMultiInstance,
                                       bool pauseCoveredUiForm, appfw::UserData userData) {
  if (!CheckManager(uiComponent, "OpenUI", uiFormName)) return std::nullopt;
  const std::string assetName = AssetUtil::GetUIFormAsset(uiFormName);
  // Loading forms count too, or a second request made before the first finished loading would open
  // a duplicate. The check spans the whole manager, so a copy in another group also blocks the
  // opening.
  if (!allowMultiInstance && (uiComponent->IsLoadingUiForm(assetName) || uiComponent->HasUiForm(assetName))) {
    return std::nullopt;
  }
  return uiComponent->OpenUiForm(assetName, uiGroupName, Constant::AssetPriority::UIFormAsset,
                                 pauseCoveredUiForm, std::move(userData));
}

std::optional<int> UIExtension::OpenPopup(appfw::UiComponent* uiComponent, std::string_view popupName,
                                          appfw::UserData userData) {
  return OpenUI(uiComponent, "Popup/" + std::string(popupName), "Popup", false, false, std::move(userData));
}

bool UIExtension::HasUIForm(appfw::UiComponent* uiComponent, std::string_view uiFormName,
                            std::string_view uiGroupName) {
  if (!CheckManager(uiComponent, "HasUIForm", uiFormName)) return false;
  return FindForm(*uiComponent, AssetUtil::GetUIFormAsset(uiFormName), uiGroupName) != nullptr;
}

UiForm* UIExtension::GetUIForm(appfw::UiComponent* uiComponent, std::string_view uiFormName,
                               std::string_view uiGroupName) {
  if (!CheckManager(uiComponent, "GetUIForm", uiFormName)) return nullptr;
  appfw::UiFormHandle* form = FindForm(*uiComponent, AssetUtil::GetUIFormAsset(uiFormName), uiGroupName);
  return form != nullptr ? dynamic_cast<UiForm*>(form->Logic()) : nullptr;
}

void UIExtension::CloseUIForm(appfw::UiComponent* uiComponent, UiForm* uiForm) {
  if (uiForm == nullptr) {
    engine::Log::Warning("UIExtension.CloseUIForm without a form");
    return;
  }
  // Comes after the null test because the warning needs the form's name.
  if (!CheckManager(uiComponent, "CloseUIForm", uiForm->Owner().Name())) return;
  uiComponent->CloseUiForm(uiForm->UiFormHandle());
}

engine::Routine UIExtension::FadeToAlpha(engine::CanvasGroup& canvasGroup, float alpha, float duration) {
  return Blend(
      engine::Handle<engine::CanvasGroup>(&canvasGroup), alpha, duration,
      [](const engine::CanvasGroup& group) { return group.Alpha(); },
      [](engine::CanvasGroup& group, float value) { group.SetAlpha(value); });
}

engine::Routine UIExtension::SmoothValue(engine::Slider& slider, float value, float duration) {
  return Blend(
      engine::Handle<engine::Slider>(&slider), value, duration,
      [](const engine::Slider& s) { return s.Value(); }, [](engine::Slider& s, float v) { s.SetValue(v); });
}

}  // namespace Brindle
