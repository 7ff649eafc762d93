#pragma once

// The game's built-in data on the entry object: the build information, read at launch, and the
// two templates the boot places before any UI form exists (the loading page and the
// force-update popup). Main thread only.

#include <optional>
#include <string>

#include "appfw/base/FrameworkComponent.h"
#include "shell/BuildInfo.h"

namespace Brindle {

class BuiltinDataComponent : public appfw::FrameworkComponent {
 public:
  void Reflect(engine::FieldVisitor& visitor) override;

  // Reads the build information document named by m_BuildInfoTextAsset and parses it through
  // the framework's JSON utility into BuildInfo(). No document, or an empty one, is logged as
  // information; one that does not parse as a warning; either way BuildInfo() stays empty.
  void InitBuildInfo();

  // The parsed build information; empty before InitBuildInfo or when it failed.
  const std::optional<Brindle::BuildInfo>& BuildInfo() const { return m_BuildInfo; }
  // Asset paths of the loading page and force-update popup templates; empty when unassigned.
  const std::string& LoadingPage() const { return loadingPage; }
  const std::string& ForceUpdatePopup() const { return forceUpdatePopup; }

  // The asset path of the build information document ("Assets/Resources/BuildInfo.json");
  // empty means none is assigned.
  const std::string& BuildInfoTextAsset() const { return m_BuildInfoTextAsset; }
  void SetBuildInfoTextAsset(std::string assetPath) { m_BuildInfoTextAsset = std::move(assetPath); }

 private:
  std::string m_BuildInfoTextAsset;
  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  std::string loadingPage;
  std::string forceUpdatePopup;
  // NOLINTEND(readability-identifier-naming)
  std::optional<Brindle::BuildInfo> m_BuildInfo;
};

}  // namespace Brindle
