#include "shell/VersionInfo.h"

#include <nlohmann/json.hpp>

#include "shell/JsonFieldReader.h"

namespace Brindle {

void from_json(const nlohmann::json& json, VersionInfo& info) {
  using JsonFieldReader::Read;
  constexpr const char* Document = "VersionInfo";
  JsonFieldReader::RequireObject(json, Document);
  Read(json, Document, "ForceUpdateGame", info.ForceUpdateGame);
  Read(json, Document, "LatestGameVersion", info.LatestGameVersion);
  Read(json, Document, "InternalGameVersion", info.InternalGameVersion);
  Read(json, Document, "InternalResourceVersion", info.InternalResourceVersion);
  Read(json, Document, "UpdatePrefixUri", info.UpdatePrefixUri);
  Read(json, Document, "VersionListLength", info.VersionListLength);
  Read(json, Document, "VersionListHashCode", info.VersionListHashCode);
  Read(json, Document, "VersionListZipLength", info.VersionListZipLength);
  Read(json, Document, "VersionListZipHashCode", info.VersionListZipHashCode);
}

void to_json(nlohmann::json& json, const VersionInfo& info) {
  json = nlohmann::json{{"ForceUpdateGame", info.ForceUpdateGame},
                        {"LatestGameVersion", info.LatestGameVersion},
                        {"InternalGameVersion", info.InternalGameVersion},
                        {"InternalResourceVersion", info.InternalResourceVersion},
                        {"UpdatePrefixUri", info.UpdatePrefixUri},
                        {"VersionListLength", info.VersionListLength},
                        {"VersionListHashCode", info.VersionListHashCode},
                        {"VersionListZipLength", info.VersionListZipLength},
                        {"VersionListZipHashCode", info.VersionListZipHashCode}};
}

}  // namespace Brindle
