/*
 * Builds the two configuration errors, each carrying both a readable message and the bare key.
 */
#include "platform/BaseRemoteConfigManager.h"

#include <utility>

namespace Brindle {

// The base is initialised before m_key, so the message reads `key` before it is moved from.
RemoteConfigKeyError::RemoteConfigKeyError(std::string key)
    : std::out_of_range("remote config has no value for key '" + key + "'"), m_key(std::move(key)) {}

RemoteConfigTypeError::RemoteConfigTypeError(std::string key, const std::string& storedType,
                                             const std::string& requestedType)
    : std::runtime_error("remote config value for key '" + key + "' is " + storedType +
                         " and cannot be read as " + requestedType),
      m_key(std::move(key)) {}

}  // namespace Brindle
