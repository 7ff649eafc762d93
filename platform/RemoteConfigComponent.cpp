/*
 * Passes configuration reads to a manager it creates and repeats that manager's change event as
 * its own, so listeners need only know the component.
 */
#include "platform/RemoteConfigComponent.h"

#include "platform/EditorRemoteConfigManager.h"

namespace Brindle {

RemoteConfigComponent::RemoteConfigComponent()
    : remoteConfigManager(std::make_unique<EditorRemoteConfigManager>()) {
  // The id is kept because the lambda captures `this`: the destructor uses it to remove the lambda
  // before the component's members go.
  m_managerListener = remoteConfigManager->OnConfigChanged.Add([this] { OnConfigChanged.Invoke(); });
}

RemoteConfigComponent::~RemoteConfigComponent() {
  remoteConfigManager->OnConfigChanged.Remove(m_managerListener);
}

void RemoteConfigComponent::fetchConfig() {
  remoteConfigManager->fetchConfig();
}

std::string RemoteConfigComponent::getStringByKey(std::string_view key) {
  return remoteConfigManager->getStringByKey(key);
}

std::int32_t RemoteConfigComponent::getIntByKey(std::string_view key) {
  return remoteConfigManager->getIntByKey(key);
}

double RemoteConfigComponent::getDoubleByKey(std::string_view key) {
  return remoteConfigManager->getDoubleByKey(key);
}

bool RemoteConfigComponent::getBooleanByKey(std::string_view key) {
  return remoteConfigManager->getBooleanByKey(key);
}

}  // namespace Brindle
