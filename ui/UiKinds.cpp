/*
 * Fills the engine's ComponentRegistry with the UI component classes, pairing each type with a
 * string equal to its class name, in a single pass that only the first call performs.
 */
#include "ui/UiKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "ui/ButtonRebound.h"
#include "ui/ForceUpdatePopup.h"
#include "ui/ItemGetAnim.h"
#include "ui/LoadingPage.h"
#include "ui/MainView.h"
#include "ui/PlayerInputView.h"
#include "ui/SafeButton.h"
#include "ui/SettingToggle.h"
#include "ui/SettingsPopup.h"
#include "ui/SettleView.h"
#include "ui/TextMirror.h"
#include "ui/UiForm.h"
#include "ui/UiGroupHelper.h"

namespace Brindle {

void RegisterUiFormComponents() {
  // Function-local static, so the flag keeps its value between calls: the first call sees false
  // and registers, a second sees true and returns before touching the registry.
  static bool registered = false;
  if (registered) return;
  // Set before the registrations, so a nested call made during them would return at once instead
  // of starting the list again.
  registered = true;
  // A plain form: the base alone serves forms that need no behaviour of their own.
  engine::ComponentRegistry::Register<UiForm>("UiForm");
  // The compiler does not tie the string to the template argument, so renaming a class leaves its
  // registered name unchanged until the literal is edited too.
  engine::ComponentRegistry::Register<UiGroupHelper>("UiGroupHelper");
  engine::ComponentRegistry::Register<SafeButton>("SafeButton");
  engine::ComponentRegistry::Register<ButtonRebound>("ButtonRebound");
  engine::ComponentRegistry::Register<ItemGetAnim>("ItemGetAnim");
  engine::ComponentRegistry::Register<PlayerInputView>("PlayerInputView");
  engine::ComponentRegistry::Register<MainView>("MainView");
  engine::ComponentRegistry::Register<TextMirror>("TextMirror");
  engine::ComponentRegistry::Register<SettleView>("SettleView");
  engine::ComponentRegistry::Register<SettingsPopup>("SettingsPopup");
  engine::ComponentRegistry::Register<SettingToggle>("SettingToggle");
  engine::ComponentRegistry::Register<LoadingPage>("LoadingPage");
  engine::ComponentRegistry::Register<ForceUpdatePopup>("ForceUpdatePopup");
}

}  // namespace Brindle
