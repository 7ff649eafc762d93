/*
 * Sends each log line to standard error and to the open captures, using one shared state. Info,
 * Warning and Error all go through Write, which appends straight into the captures whose addresses
 * the LogCapture constructor registered and its destructor removes.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
  LogLevel printLevel = LogLevel::Info;
  bool printing = true;
  std::vector<LogCapture*> captures;
};

// Built on the first call, so logging also works during static initialisation.
LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "[info] ";
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
  }
  return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  if (state.printing && level >= state.printLevel) {
    // A view need not end in a null character, so its length is passed as the precision; printing
    // still stops at an embedded null, while captures keep the whole text.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  for (LogCapture* capture : state.captures) capture->m_entries.push_back({level, std::string(text)});
}

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}
void Log::SetPrintLevel(LogLevel level) {
  State().printLevel = level;
}
void Log::SetPrinting(bool enabled) {
  State().printing = enabled;
}

LogCapture::LogCapture() {
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& captures = State().captures;
  // Found by address, not popped from the end, so captures may close in any order.
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(fragment) != std::string::npos;
  });
}

std::size_t LogCapture::Count(LogLevel level) const {
  return static_cast<std::size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}

}  // namespace engine
