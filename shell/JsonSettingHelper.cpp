#include "shell/JsonSettingHelper.h"

#include <stdexcept>

#include "engine/core/JsonParse.h"

namespace Brindle {

std::string JsonSettingHelper::ToJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json JsonSettingHelper::Parse(std::string_view text) {
  // Nesting is bounded for whatever reads the value next; the parse itself throws its own errors.
  if (const int depth = engine::JsonNestingDepth(text); depth > engine::MaxJsonDepth) {
    throw std::invalid_argument("JSON nested " + std::to_string(depth) + " levels deep, more than the " +
                                std::to_string(engine::MaxJsonDepth) + " allowed");
  }
  return nlohmann::json::parse(text);
}

void JsonSettingHelper::Install() {
  static JsonSettingHelper helper;
  appfw::Json::SetJsonHelper(&helper);
}

}  // namespace Brindle
