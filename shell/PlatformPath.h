#pragma once

// The platform directory of the version-check address ("{0}" in BuildInfo::CheckVersionUrl).

#include <optional>
#include <string>
#include <string_view>

namespace Brindle {

class PlatformPath {
 public:
  // "Windows", "MacOS", "IOS" or "Android". Desktop Linux answers "Android": the game's content
  // and its store page are made for Android, the desktop build plays that content, and the
  // version server only knows those four directories.
  static std::string_view Current();

  // `format` with every "{0}" replaced by `platformPath`, and "{{" / "}}" read as single braces.
  // Empty when the format holds any other brace (such as "{1}" or a lone "{").
  static std::optional<std::string> Format(std::string_view format, std::string_view platformPath);
};

}  // namespace Brindle
