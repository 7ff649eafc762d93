/*
 * Lists the version document's fields once, and that single list drives both reading and writing.
 * The nlohmann library finds the two free functions by argument-dependent lookup, so they must
 * stay in the namespace of VersionInfo.
 */
#include "shell/VersionInfo.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"
#include "shell/JsonDocument.h"

namespace Brindle {

void VersionInfo::Reflect(engine::FieldVisitor& v) {
  // The quoted names are the JSON member names; changing one makes existing documents lose that
  // value silently.
  engine::Field(v, "ForceUpdateGame", ForceUpdateGame);
  engine::Field(v, "LatestGameVersion", LatestGameVersion);
  engine::Field(v, "InternalGameVersion", InternalGameVersion);
  engine::Field(v, "InternalResourceVersion", InternalResourceVersion);
  engine::Field(v, "UpdatePrefixUri", UpdatePrefixUri);
  engine::Field(v, "VersionListLength", VersionListLength);
  engine::Field(v, "VersionListHashCode", VersionListHashCode);
  engine::Field(v, "VersionListZipLength", VersionListZipLength);
  engine::Field(v, "VersionListZipHashCode", VersionListZipHashCode);
}

void from_json(const nlohmann::json& json, VersionInfo& info) {
  JsonDocument::Read(json, "VersionInfo", info);
}

void to_json(nlohmann::json& json, const VersionInfo& info) {
  json = JsonDocument::Write(info);
}

}  // namespace Brindle
