#pragma once

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// Fired (queued) when a data table asset has been read and every row of it parsed.
class LoadDataTableSuccessEventArgs final : public EventArgs<LoadDataTableSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadDataTableSuccessEventArgs");

  // The asset path the load was asked for.
  const std::string& DataTableAssetName() const { return m_dataTableAssetName; }
  // Seconds from the request to the end of parsing.
  float Duration() const { return m_duration; }
  // What the requester handed to LoadDataTable.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string dataTableAssetName, float duration, appfw::UserData userData) {
    m_dataTableAssetName = std::move(dataTableAssetName);
    m_duration = duration;
    m_userData = std::move(userData);
  }
  std::string m_dataTableAssetName;
  float m_duration = 0.0f;
  appfw::UserData m_userData;
};

}  // namespace appfw
