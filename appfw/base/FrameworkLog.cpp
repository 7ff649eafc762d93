/*
 * Forwards each line to engine::Log, with one process-wide switch, off at the start, that decides
 * whether debug lines get through.
 */
#include "appfw/base/FrameworkLog.h"

#include "engine/core/Log.h"

namespace appfw {

namespace {
bool g_debugEnabled = false;
}  // namespace

void FrameworkLog::Debug(std::string_view text) {
  // Once enabled, debug text comes out at the same level as Info's.
  if (g_debugEnabled) engine::Log::Info(text);
}

void FrameworkLog::Info(std::string_view text) {
  engine::Log::Info(text);
}

void FrameworkLog::Warning(std::string_view text) {
  engine::Log::Warning(text);
}

void FrameworkLog::Error(std::string_view text) {
  engine::Log::Error(text);
}

void FrameworkLog::SetDebugEnabled(bool enabled) {
  g_debugEnabled = enabled;
}

bool FrameworkLog::DebugEnabled() {
  return g_debugEnabled;
}

}  // namespace appfw
