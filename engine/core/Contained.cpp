#include "engine/core/Contained.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

void LogEscapedException(std::string_view who, std::string_view hook) noexcept {
  try {
    std::string what = "an exception of unknown type";
    try {
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the message above stands for it
    }
    std::string line(who);
    line += ": ";
    line += hook;
    line += " threw: ";
    line += what;
    Log::Error(line);
  } catch (...) {  // NOLINT(bugprone-empty-catch): no memory left even for the log line
  }
}

}  // namespace engine
