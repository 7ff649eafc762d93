#pragma once

// The remote configuration service on the entry object: it owns one configuration manager and
// forwards to it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "appfw/base/FrameworkComponent.h"
#include "platform/BaseRemoteConfigManager.h"
#include "platform/ConfigChangedEvent.h"

namespace Brindle {

class RemoteConfigComponent : public appfw::FrameworkComponent {
 public:
  // Creates the manager (this build's local one) and follows its change event, so that the
  // getters work from the start.
  RemoteConfigComponent();
  ~RemoteConfigComponent() override;

  // Raised whenever the manager raises its own OnConfigChanged.
  ConfigChangedEvent OnConfigChanged;

  // Forwards to the manager's fetchConfig.
  void fetchConfig();
  // Forward to the manager; its errors (absent key, other type) reach the caller.
  std::string getStringByKey(std::string_view key);
  std::int32_t getIntByKey(std::string_view key);
  double getDoubleByKey(std::string_view key);
  bool getBooleanByKey(std::string_view key);

  // The manager; the component owns it.
  BaseRemoteConfigManager& Manager() { return *remoteConfigManager; }

 private:
  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  std::unique_ptr<BaseRemoteConfigManager> remoteConfigManager;
  // NOLINTEND(readability-identifier-naming)
  int m_managerListener = 0;
};

}  // namespace Brindle
