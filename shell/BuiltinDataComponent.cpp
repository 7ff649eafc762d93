#include "shell/BuiltinDataComponent.h"

#include <optional>
#include <utility>

#include "appfw/base/FrameworkLog.h"
#include "appfw/base/Json.h"
#include "engine/platform/AssetSource.h"
#include "engine/scene/Document.h"

namespace Brindle {

void BuiltinDataComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "m_BuildInfoTextAsset", m_BuildInfoTextAsset);
  engine::Field(visitor, "loadingPage", loadingPage);
  engine::Field(visitor, "forceUpdatePopup", forceUpdatePopup);
}

void BuiltinDataComponent::InitBuildInfo() {
  m_BuildInfo.reset();
  std::string text;
  if (!m_BuildInfoTextAsset.empty()) {
    // A built-in resource: always the loose file, whatever the resource mode.
    std::string error;
    if (std::optional<std::string> contents =
            engine::ReadLooseFile(engine::AssetFile(m_BuildInfoTextAsset), error)) {
      text = std::move(*contents);
    } else {
      // Assigned but not there: say which file, then carry on as if none were assigned.
      appfw::FrameworkLog::Warning("build information '" + m_BuildInfoTextAsset + "': " + error);
    }
  }
  if (text.empty()) {
    appfw::FrameworkLog::Info("Build info can not be found or empty.");
    return;
  }

  std::string error;
  m_BuildInfo = appfw::Json::ToObject<Brindle::BuildInfo>(text, &error);
  if (!m_BuildInfo) {
    appfw::FrameworkLog::Warning("Parse build info failure.");
    appfw::FrameworkLog::Info("build information '" + m_BuildInfoTextAsset + "': " + error);
  }
}

}  // namespace Brindle
