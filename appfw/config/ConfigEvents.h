#pragma once

// The configuration service's load events. This build has no configuration service that loads
// files, so nothing fires them yet; they are declared so that a requester can follow them the
// way it follows data-table loads. Fired in queued mode; the argument objects come from the
// reference pool.

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// Fired (queued) when a configuration asset has been read.
class LoadConfigSuccessEventArgs final : public EventArgs<LoadConfigSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadConfigSuccessEventArgs");

  // The asset path the load was asked for.
  const std::string& ConfigAssetName() const { return m_configAssetName; }
  // What the requester handed to the load.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string configAssetName, appfw::UserData userData) {
    m_configAssetName = std::move(configAssetName);
    m_userData = std::move(userData);
  }
  std::string m_configAssetName;
  appfw::UserData m_userData;
};

// Fired (queued) when a configuration asset could not be read; nothing of it was kept.
class LoadConfigFailureEventArgs final : public EventArgs<LoadConfigFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadConfigFailureEventArgs");

  // The asset path the load was asked for.
  const std::string& ConfigAssetName() const { return m_configAssetName; }
  // What went wrong, naming the file and the problem.
  const std::string& ErrorMessage() const { return m_errorMessage; }
  // What the requester handed to the load.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string configAssetName, std::string errorMessage, appfw::UserData userData) {
    m_configAssetName = std::move(configAssetName);
    m_errorMessage = std::move(errorMessage);
    m_userData = std::move(userData);
  }
  std::string m_configAssetName;
  std::string m_errorMessage;
  appfw::UserData m_userData;
};

}  // namespace appfw
