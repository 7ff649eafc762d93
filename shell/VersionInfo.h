#pragma once

// What the version-check address answers: whether the game must be updated from the store, the
// latest versions, and where and which resource version list to download.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class FieldVisitor;
}

namespace Brindle {

struct VersionInfo {
  // True: the installed game is too old; the boot shows the force-update popup and stops.
  bool ForceUpdateGame = false;
  std::string LatestGameVersion;
  std::int32_t InternalGameVersion = 0;
  std::int32_t InternalResourceVersion = 0;
  // The base address of resource downloads; backslashes are turned into slashes before use.
  std::string UpdatePrefixUri;
  // Sizes in bytes and hash codes of the resource version list, plain and zipped.
  std::int32_t VersionListLength = 0;
  std::int32_t VersionListHashCode = 0;
  std::int32_t VersionListZipLength = 0;
  std::int32_t VersionListZipHashCode = 0;

  // The fields, under their JSON keys.
  void Reflect(engine::FieldVisitor& v);
};

// JSON keys are the member names; read by the same rules as BuildInfo.
void from_json(const nlohmann::json& json, VersionInfo& info);
void to_json(nlohmann::json& json, const VersionInfo& info);

}  // namespace Brindle
