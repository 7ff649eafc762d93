/*
 * Opens a UI form unless the UI service already has it open or loading, using one asset name for
 * the checks and the request.
 */
#include "game/flow/GameForms.h"

#include <string>
#include <utility>

#include "appfw/ui/UiComponent.h"
#include "engine/core/Log.h"
#include "shell/AssetUtil.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"

namespace Brindle {

std::optional<int> OpenSingleForm(std::string_view formName, std::string_view groupName,
                                  appfw::UserData userData) {
  appfw::UiComponent* ui = GameEntry::UI();
  if (ui == nullptr) {
    engine::Log::Error("no UI service to open " + std::string(formName));
    return std::nullopt;
  }
  const std::string assetName = AssetUtil::GetUIFormAsset(formName);
  // Both states are tested so that a second call made while the form is still loading does not
  // request it again.
  if (ui->IsLoadingUiForm(assetName) || ui->HasUiForm(assetName)) return std::nullopt;
  return ui->OpenUiForm(assetName, groupName, Constant::AssetPriority::UIFormAsset, false,
                        std::move(userData));
}

}  // namespace Brindle
