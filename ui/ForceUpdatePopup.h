#pragma once

#include "engine/scene/Handle.h"
#include "ui/UiForm.h"

namespace engine {
class Button;
}

namespace Brindle {

// The popup that tells the player the installed game must be updated: accept opens the store
// page, cancel quits. The boot places it straight from its template and never closes it.
// Main thread only.
class ForceUpdatePopup : public UiForm {
 public:
  // Editor fields: the two buttons.
  void Reflect(engine::FieldVisitor& v) override;

  // The base's initialisation, then the buttons are connected.
  void OnInit(const appfw::UserData& userData) override;
  // Placed without the form manager no OnInit runs, so the buttons are connected here too
  // (once: a popup that had its OnInit is not connected twice).
  void OnStarted() override;

  // Opens the build information's AndroidAppUrl through the system's URL opener; nothing when it
  // is empty or there is no build information. The popup stays open.
  void Accept();
  // Quits the application.
  void Cancel();

 private:
  void ConnectButtons();

  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  engine::Handle<engine::Button> btnAccept;
  engine::Handle<engine::Button> btnCancel;
  // NOLINTEND(readability-identifier-naming)
  bool m_connected = false;
};

}  // namespace Brindle
