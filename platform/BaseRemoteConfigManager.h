#pragma once

// A typed key-value configuration that may be refreshed from a remote source. Managers derive
// from this and serve the values; the remote configuration component owns one.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ConfigChangedEvent.h"

namespace Brindle {

// A getter was asked for a key that the configuration does not hold.
class RemoteConfigKeyError : public std::out_of_range {
 public:
  explicit RemoteConfigKeyError(std::string key);
  const std::string& Key() const { return m_key; }

 private:
  std::string m_key;
};

// A getter was asked for a value stored with another type than the getter's.
class RemoteConfigTypeError : public std::runtime_error {
 public:
  RemoteConfigTypeError(std::string key, const std::string& storedType, const std::string& requestedType);
  const std::string& Key() const { return m_key; }

 private:
  std::string m_key;
};

class BaseRemoteConfigManager {
 public:
  inline static const std::string TAG = "Config";

  BaseRemoteConfigManager() = default;
  virtual ~BaseRemoteConfigManager() = default;
  BaseRemoteConfigManager(const BaseRemoteConfigManager&) = delete;
  BaseRemoteConfigManager& operator=(const BaseRemoteConfigManager&) = delete;

  // Raised by afterConfigChanged; empty until someone listens.
  ConfigChangedEvent OnConfigChanged;

  // Loads the manager's default values.
  virtual void initConfig() = 0;
  // The value under `key`. Throws RemoteConfigKeyError for an absent key and
  // RemoteConfigTypeError for a value of another type.
  virtual std::string getStringByKey(std::string_view key) = 0;
  virtual std::int32_t getIntByKey(std::string_view key) = 0;
  virtual double getDoubleByKey(std::string_view key) = 0;
  virtual bool getBooleanByKey(std::string_view key) = 0;
  // Asks the remote source for fresh values. The base has no source and does nothing.
  virtual void fetchConfig() {}

  // Raises OnConfigChanged; a manager calls it once fresh values have arrived.
  void afterConfigChanged() { OnConfigChanged.Invoke(); }
};

}  // namespace Brindle
