/*
 * Names the platform at compile time and fills that name into a template in one left-to-right
 * pass, copying ordinary characters and rejecting stray braces.
 */
#include "shell/PlatformPath.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace Brindle {

std::string_view PlatformPath::Current() {
#if defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return "IOS";
#else
  return "MacOS";
#endif
#elif defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#else
  return {};
#endif
}

std::optional<std::string> PlatformPath::Format(std::string_view format, std::string_view platformPath) {
  std::string result;
  result.reserve(format.size() + platformPath.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '{') {
      // Escapes are tested before the placeholder, so "{{0}}" gives the literal "{0}". Near the
      // end substr returns a shorter view, so a lone last "{" fails both tests without reading
      // past the text.
      if (format.substr(i, 2) == "{{") {
        result += '{';
        ++i;
      } else if (format.substr(i, 3) == "{0}") {
        result += platformPath;
        i += 2;
      } else {
        return std::nullopt;
      }
    } else if (c == '}') {
      if (format.substr(i, 2) != "}}") return std::nullopt;
      result += '}';
      ++i;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace Brindle
