#pragma once

// The application's build information: its version, where the version check asks, and the
// store pages per platform. Read from a JSON document shipped with the game
// (Assets/Resources/BuildInfo.json); never written by the game.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class FieldVisitor;
}

namespace Brindle {

struct BuildInfo {
  std::string GameVersion;
  std::int32_t InternalGameVersion = 0;
  // A format text: "{0}" stands for the platform directory (see PlatformPath.h).
  std::string CheckVersionUrl;
  std::string WindowsAppUrl;
  std::string MacOSAppUrl;
  std::string IOSAppUrl;
  // The store page the force-update popup opens.
  std::string AndroidAppUrl;
  // The public key (64 hexadecimal digits) that resource version lists must be signed with
  // (brindle-pack --make-key prints it). Empty: no list is trusted and no resource is updated.
  std::string UpdatePublicKey;

  // The fields, under their JSON keys.
  void Reflect(engine::FieldVisitor& v);
};

// JSON keys are the member names. Absent keys keep their defaults, unknown keys are ignored; a
// member of the wrong type, or a document that is not an object, throws nlohmann::json::type_error.
void from_json(const nlohmann::json& json, BuildInfo& info);
void to_json(nlohmann::json& json, const BuildInfo& info);

}  // namespace Brindle
