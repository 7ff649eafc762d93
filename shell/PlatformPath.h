#pragma once

// The platform directory of the version-check address ("{0}" in BuildInfo::CheckVersionUrl).

#include <optional>
#include <string>
#include <string_view>

namespace Brindle {

class PlatformPath {
 public:
  // "Windows", "MacOS", "IOS", "Android", or "Linux" for the desktop build on Linux (its update
  // folder is published beside the others). Empty on any other platform, which the version
  // check reports as not supported.
  static std::string_view Current();

  // `format` with every "{0}" replaced by `platformPath`, and "{{" / "}}" read as single braces.
  // Empty when the format holds any other brace (such as "{1}" or a lone "{").
  static std::optional<std::string> Format(std::string_view format, std::string_view platformPath);
};

}  // namespace Brindle
