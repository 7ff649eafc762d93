// The build information shipped with the game (Resources/BuildInfo.json) and the version-check
// answer received from the network, read as the game reads them.

#include "appfw/base/Json.h"
#include "shell/BuildInfo.h"
#include "shell/JsonSettingHelper.h"
#include "shell/VersionInfo.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  Brindle::JsonSettingHelper::Install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzsupport::Text(data, size);
  std::string error;
  appfw::Json::ToObject<Brindle::BuildInfo>(text, &error);
  appfw::Json::ToObject<Brindle::VersionInfo>(text, &error);
  return 0;
}
