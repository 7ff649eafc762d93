/*
 * Reports the version and platform fixed at build time, with a process-wide version override for
 * tests that wins while it is set.
 */
#include "engine/platform/AppInfo.h"

#include <utility>

#ifndef BRINDLE_VERSION
#define BRINDLE_VERSION "0.0.0"
#endif

namespace engine {

namespace {

const std::string& BuiltVersion() {
  static const std::string version = BRINDLE_VERSION;
  return version;
}

std::optional<std::string>& TestVersion() {
  static std::optional<std::string> version;
  return version;
}

}  // namespace

const std::string& AppInfo::Version() {
  return TestVersion() ? *TestVersion() : BuiltVersion();
}

void AppInfo::SetVersionForTesting(std::optional<std::string> version) {
  TestVersion() = std::move(version);
}

// Android is tested before Linux because Android compilers define __linux__ too, and would
// otherwise report "Linux".
const char* AppInfo::PlatformName() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

}  // namespace engine
