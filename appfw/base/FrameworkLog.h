#pragma once

#include <string_view>

namespace appfw {

// The application framework's log, used by the layer and the application shell. It writes to
// the engine's debug log: debug and information lines as information, warnings and errors as
// such. Main thread only.
class FrameworkLog {
 public:
  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // Debug lines are dropped unless enabled (the boot turns the logger on).
  static void SetDebugEnabled(bool enabled);
  static bool DebugEnabled();
};

}  // namespace appfw
