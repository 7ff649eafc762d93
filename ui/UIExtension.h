#pragma once

// Static helpers over the UI form manager: forms are named by short names ("Settle/SettleView")
// that become asset paths by the UI form path rule, opened and closed, and two small frame
// routines fade a canvas group's alpha or move a slider's value. The form manager is passed
// first (normally GameEntry::UI()); a null manager is logged as a warning and the operation does
// nothing (or yields no value). Main thread only.

#include <optional>
#include <string_view>

#include "appfw/base/UserData.h"
#include "engine/scene/Routine.h"

namespace appfw {
class UiComponent;
}

namespace engine {
class CanvasGroup;
class Slider;
}  // namespace engine

namespace Brindle {

class UiForm;

class UIExtension {
 public:
  // Opens the form `uiFormName` in `uiGroupName` with the UI form asset priority (50) and
  // returns its serial id. Without `allowMultiInstance`, a form of that asset that is loading or
  // open already means no value and nothing opened.
  static std::optional<int> OpenUI(appfw::UiComponent* uiComponent, std::string_view uiFormName,
                                   std::string_view uiGroupName, bool allowMultiInstance = false,
                                   bool pauseCoveredUiForm = false, appfw::UserData userData = {});
  // "Popup/{popupName}" in the group "Popup", one instance only, not pausing covered forms.
  static std::optional<int> OpenPopup(appfw::UiComponent* uiComponent, std::string_view popupName,
                                      appfw::UserData userData = {});
  // Whether an open form of that asset exists: anywhere with an empty group name, else in that
  // group (false when the group does not exist).
  static bool HasUIForm(appfw::UiComponent* uiComponent, std::string_view uiFormName,
                        std::string_view uiGroupName = {});
  // The open form's logic as a UiForm, looked up as HasUIForm does; null when there is none or
  // its logic is not a UiForm. The scene owns it.
  static UiForm* GetUIForm(appfw::UiComponent* uiComponent, std::string_view uiFormName,
                           std::string_view uiGroupName = {});
  // Asks the form manager to close the form's handle (a form not open is the manager's warning).
  static void CloseUIForm(appfw::UiComponent* uiComponent, UiForm* uiForm);

  // Frame routine: blends the group's alpha linearly from where it is to `alpha` over `duration`
  // seconds of scaled time, one step per rendered frame (at its end), then sets `alpha` exactly.
  // A duration of 0 or less sets it at once. The group must outlive the routine (it lives on the
  // routine's object); a group destroyed meanwhile ends the routine.
  static engine::Routine FadeToAlpha(engine::CanvasGroup& canvasGroup, float alpha, float duration);
  // The same for a slider's value.
  static engine::Routine SmoothValue(engine::Slider& slider, float value, float duration);
};

}  // namespace Brindle
