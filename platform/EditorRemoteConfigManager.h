#pragma once

// The configuration manager of this build: values from a local table, no remote source.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/BaseRemoteConfigManager.h"

namespace Brindle {

// A configuration value: one of the four types the getters read.
using RemoteConfigValue = std::variant<std::int32_t, double, bool, std::string>;

class EditorRemoteConfigManager : public BaseRemoteConfigManager {
 public:
  // Key to value; empty until initConfig (or a caller) fills it.
  std::map<std::string, RemoteConfigValue, std::less<>> defaultConfig;

  // Stores the advertisement defaults "adDelay" 100, "adCd" 100, "adMaxGames" 2 as 32-bit
  // integers, replacing values already under those keys.
  void initConfig() override;
  // Strict: the stored value must have the getter's type (no conversion between numbers).
  std::string getStringByKey(std::string_view key) override;
  std::int32_t getIntByKey(std::string_view key) override;
  double getDoubleByKey(std::string_view key) override;
  bool getBooleanByKey(std::string_view key) override;

 private:
  template <class T>
  T Get(std::string_view key, const char* typeName) const;
};

}  // namespace Brindle
