/*
 * Ties the build information to JSON: Reflect pairs each field with its key, and the two
 * conversion functions pass the struct to the shared document reader and writer.
 */
#include "shell/BuildInfo.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"
#include "shell/JsonDocument.h"

namespace Brindle {

// After a key is renamed here, documents with the old one leave that field at its default.
void BuildInfo::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "GameVersion", GameVersion);
  engine::Field(v, "InternalGameVersion", InternalGameVersion);
  engine::Field(v, "CheckVersionUrl", CheckVersionUrl);
  engine::Field(v, "WindowsAppUrl", WindowsAppUrl);
  engine::Field(v, "MacOSAppUrl", MacOSAppUrl);
  engine::Field(v, "IOSAppUrl", IOSAppUrl);
  engine::Field(v, "AndroidAppUrl", AndroidAppUrl);
  engine::Field(v, "UpdatePublicKey", UpdatePublicKey);
}

void from_json(const nlohmann::json& json, BuildInfo& info) {
  JsonDocument::Read(json, "BuildInfo", info);
}

void to_json(nlohmann::json& json, const BuildInfo& info) {
  json = JsonDocument::Write(info);
}

}  // namespace Brindle
