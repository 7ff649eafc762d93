#pragma once

// Compares the local resources with the version list and goes on to the download when some are
// missing or out of date, else straight to the preload.

#include <cstdint>
#include <memory>

#include "appfw/procedure/ProcedureBase.h"

namespace Brindle {

class ProcedureCheckResources final : public appfw::ProcedureBase {
 public:
  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(appfw::ProcedureOwner& owner, bool isShutdown) override;

  bool CheckResourcesComplete() const { return m_CheckResourcesComplete; }
  bool NeedUpdateResources() const { return m_NeedUpdateResources; }
  int UpdateResourceCount() const { return m_UpdateResourceCount; }
  std::int64_t UpdateResourceTotalZipLength() const { return m_UpdateResourceTotalZipLength; }

 private:
  void OnCheckResourcesComplete(int movedCount, int removedCount, int updateCount,
                                std::int64_t updateTotalLength, std::int64_t updateTotalZipLength);

  bool m_CheckResourcesComplete = false;
  bool m_NeedUpdateResources = false;
  int m_UpdateResourceCount = 0;
  std::int64_t m_UpdateResourceTotalZipLength = 0;
  std::shared_ptr<ProcedureCheckResources*> m_callbackTarget;
};

}  // namespace Brindle
