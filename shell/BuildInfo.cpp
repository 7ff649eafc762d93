#include "shell/BuildInfo.h"

#include <nlohmann/json.hpp>

#include "shell/JsonFieldReader.h"

namespace Brindle {

void from_json(const nlohmann::json& json, BuildInfo& info) {
  using JsonFieldReader::Read;
  constexpr const char* Document = "BuildInfo";
  JsonFieldReader::RequireObject(json, Document);
  Read(json, Document, "GameVersion", info.GameVersion);
  Read(json, Document, "InternalGameVersion", info.InternalGameVersion);
  Read(json, Document, "CheckVersionUrl", info.CheckVersionUrl);
  Read(json, Document, "WindowsAppUrl", info.WindowsAppUrl);
  Read(json, Document, "MacOSAppUrl", info.MacOSAppUrl);
  Read(json, Document, "IOSAppUrl", info.IOSAppUrl);
  Read(json, Document, "AndroidAppUrl", info.AndroidAppUrl);
}

void to_json(nlohmann::json& json, const BuildInfo& info) {
  json = nlohmann::json{
      {"GameVersion", info.GameVersion},         {"InternalGameVersion", info.InternalGameVersion},
      {"CheckVersionUrl", info.CheckVersionUrl}, {"WindowsAppUrl", info.WindowsAppUrl},
      {"MacOSAppUrl", info.MacOSAppUrl},         {"IOSAppUrl", info.IOSAppUrl},
      {"AndroidAppUrl", info.AndroidAppUrl}};
}

}  // namespace Brindle
