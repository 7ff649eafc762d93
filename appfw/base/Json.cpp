#include "appfw/base/Json.h"

#include <stdexcept>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace appfw {

namespace {
IJsonHelper* g_helper = nullptr;
}  // namespace

void Json::SetJsonHelper(IJsonHelper* helper) {
  g_helper = helper;
}

IJsonHelper* Json::Helper() {
  return g_helper;
}

void Json::LogConversionError(const char* what) {
  engine::Log::Error(std::string("JSON: cannot convert a value to text: ") + what);
}

std::string DefaultJsonHelper::ToJson(const nlohmann::json& value) {
  // Text that is not valid UTF-8 is written with replacement characters rather than refused.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json DefaultJsonHelper::Parse(std::string_view text) {
  // Nesting is bounded for whatever reads the value next; the parse itself throws its own errors.
  if (const int depth = engine::JsonNestingDepth(text); depth > engine::MaxJsonDepth) {
    throw std::invalid_argument("JSON nested " + std::to_string(depth) + " levels deep, more than the " +
                                std::to_string(engine::MaxJsonDepth) + " allowed");
  }
  return nlohmann::json::parse(text);
}

}  // namespace appfw
