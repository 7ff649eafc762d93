#pragma once

#include <optional>
#include <string>

namespace engine {

// Facts about the running application.
class AppInfo {
 public:
  // The application's version string, as built ("0.1.0"), or the one set for testing.
  static const std::string& Version();
  // Replaces the version string until reset with nullopt; the game reacts to a few versions.
  static void SetVersionForTesting(std::optional<std::string> version);
  // The operating system the program was built for: "Linux", "Android", "Windows", "macOS", ...
  static const char* PlatformName();
};

}  // namespace engine
