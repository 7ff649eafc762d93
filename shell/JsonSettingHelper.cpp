#include "shell/JsonSettingHelper.h"

namespace Brindle {

std::string JsonSettingHelper::ToJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json JsonSettingHelper::Parse(std::string_view text) {
  return nlohmann::json::parse(text);
}

void JsonSettingHelper::Install() {
  static JsonSettingHelper helper;
  appfw::Json::SetJsonHelper(&helper);
}

}  // namespace Brindle
