/*
 * Connects two buttons to opening the store address and to quitting. Both start-up hooks lead to
 * ConnectButtons, where m_connected lets just the first call add listeners, whichever hook comes
 * first.
 */
#include "ui/ForceUpdatePopup.h"

#include "appfw/base/BaseComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"

namespace Brindle {

void ForceUpdatePopup::Reflect(engine::FieldVisitor& v) {
  UiForm::Reflect(v);
  engine::Field(v, "btnAccept", btnAccept);
  engine::Field(v, "btnCancel", btnCancel);
}

void ForceUpdatePopup::OnInit(const appfw::UserData& userData) {
  UiForm::OnInit(userData);
  ConnectButtons();
}

void ForceUpdatePopup::OnStarted() {
  UiForm::OnStarted();
  ConnectButtons();
}

void ForceUpdatePopup::ConnectButtons() {
  if (m_connected) return;
  // Set before the handles are looked at, so a missing button is warned about once and not
  // searched for again.
  m_connected = true;
  // The buttons are the popup's own children: they go with it, so the handlers never outlive it.
  if (engine::Button* accept = btnAccept.Get()) accept->OnClick().AddListener([this] { Accept(); });
  if (engine::Button* cancel = btnCancel.Get()) cancel->OnClick().AddListener([this] { Cancel(); });
  if (!btnAccept || !btnCancel) engine::Log::Warning("ForceUpdatePopup: a button is not assigned");
}

void ForceUpdatePopup::Accept() {
  const BuiltinDataComponent* data = GameEntry::BuiltinData();
  // The order matters: the build information is dereferenced only after both pointers are known to
  // be there.
  if (data == nullptr || !data->BuildInfo() || data->BuildInfo()->AndroidAppUrl.empty()) return;
  std::string error;
  // A failed open is only logged; the listener stays connected, so the player can press again.
  if (!engine::OpenUrl(data->BuildInfo()->AndroidAppUrl, error))
    engine::Log::Warning("ForceUpdatePopup: " + error);
}

void ForceUpdatePopup::Cancel() {
  appfw::BaseComponent::Shutdown(appfw::ShutdownType::Quit);
}

}  // namespace Brindle
