#pragma once

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// Fired (queued) when a data table asset could not be read or one of its rows failed; nothing of
// that load was kept.
class LoadDataTableFailureEventArgs final : public EventArgs<LoadDataTableFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadDataTableFailureEventArgs");

  // The asset path the load was asked for.
  const std::string& DataTableAssetName() const { return m_dataTableAssetName; }
  // What went wrong: the table, the row and the problem, or why the asset could not be read.
  const std::string& ErrorMessage() const { return m_errorMessage; }
  // What the requester handed to LoadDataTable.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(std::string dataTableAssetName, std::string errorMessage, appfw::UserData userData) {
    m_dataTableAssetName = std::move(dataTableAssetName);
    m_errorMessage = std::move(errorMessage);
    m_userData = std::move(userData);
  }
  std::string m_dataTableAssetName;
  std::string m_errorMessage;
  appfw::UserData m_userData;
};

}  // namespace appfw
