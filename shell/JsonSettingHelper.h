#pragma once

// The game's JSON converter for the application framework: every JSON conversion of the
// framework goes through it once it is installed. It holds no state.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "appfw/base/Json.h"

namespace Brindle {

class JsonSettingHelper final : public appfw::IJsonHelper {
 public:
  // Compact JSON text with the library's default settings (text that is not valid UTF-8 is
  // written with replacement characters rather than refused).
  std::string ToJson(const nlohmann::json& value) override;
  // Standard JSON (no comments); throws nlohmann::json::exception on bad text, and
  // std::invalid_argument on nesting deeper than engine::MaxJsonDepth.
  nlohmann::json Parse(std::string_view text) override;

  // Installs one process-wide instance as the framework's converter. Safe to call more than once.
  static void Install();
};

}  // namespace Brindle
