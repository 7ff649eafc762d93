/*
 * Answers typed configuration lookups from an in-memory table. The public getters share one Get
 * template, which throws RemoteConfigKeyError for an absent key and RemoteConfigTypeError for a
 * value of another type, so a lookup made before the table is filled throws.
 */
#include "platform/EditorRemoteConfigManager.h"

namespace Brindle {

namespace {

// The case numbers follow the order of the alternatives in RemoteConfigValue; reordering the
// variant means reordering them too.
const char* TypeNameOf(const RemoteConfigValue& value) {
  switch (value.index()) {
    case 0:
      return "int32";
    case 1:
      return "double";
    case 2:
      return "bool";
    default:
      return "string";
  }
}

}  // namespace

void EditorRemoteConfigManager::initConfig() {
  defaultConfig.insert_or_assign("adDelay", std::int32_t{100});
  defaultConfig.insert_or_assign("adCd", std::int32_t{100});
  defaultConfig.insert_or_assign("adMaxGames", std::int32_t{2});
}

template <class T>
T EditorRemoteConfigManager::Get(std::string_view key, const char* typeName) const {
  const auto it = defaultConfig.find(key);
  if (it == defaultConfig.end()) throw RemoteConfigKeyError(std::string(key));
  // Matches the exact alternative only: getDoubleByKey("adDelay") throws, because initConfig
  // stored an int32.
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  throw RemoteConfigTypeError(std::string(key), TypeNameOf(it->second), typeName);
}

std::string EditorRemoteConfigManager::getStringByKey(std::string_view key) {
  return Get<std::string>(key, "string");
}

std::int32_t EditorRemoteConfigManager::getIntByKey(std::string_view key) {
  return Get<std::int32_t>(key, "int32");
}

double EditorRemoteConfigManager::getDoubleByKey(std::string_view key) {
  return Get<double>(key, "double");
}

bool EditorRemoteConfigManager::getBooleanByKey(std::string_view key) {
  return Get<bool>(key, "bool");
}

}  // namespace Brindle
