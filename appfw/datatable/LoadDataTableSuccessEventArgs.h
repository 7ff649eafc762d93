#pragma once

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/GameEventArgs.h"

namespace appfw {

// Fired (queued) when a data table asset has been read and every row of it parsed.
class LoadDataTableSuccessEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.LoadDataTableSuccessEventArgs");

  int Id() const override { return EventId; }
  void Clear() override {
    m_dataTableAssetName.clear();
    m_duration = 0.0f;
    m_userData.reset();
  }

  // The asset path the load was asked for.
  const std::string& DataTableAssetName() const { return m_dataTableAssetName; }
  // Seconds from the request to the end of parsing.
  float Duration() const { return m_duration; }
  // What the requester handed to LoadDataTable.
  const appfw::UserData& UserData() const { return m_userData; }

  // An instance from the reference pool; the event bus owns it once fired.
  static LoadDataTableSuccessEventArgs* Create(std::string dataTableAssetName, float duration,
                                               appfw::UserData userData) {
    auto* args = ReferencePool::Acquire<LoadDataTableSuccessEventArgs>();
    args->m_dataTableAssetName = std::move(dataTableAssetName);
    args->m_duration = duration;
    args->m_userData = std::move(userData);
    return args;
  }

 private:
  std::string m_dataTableAssetName;
  float m_duration = 0.0f;
  appfw::UserData m_userData;
};

}  // namespace appfw
