#pragma once

#include "appfw/ui/UiGroupHelperBase.h"

namespace appfw {

// The group helper used when no other kind is configured: it only remembers the depth, for a
// renderer (or a test) to read.
class DefaultUiGroupHelper final : public UiGroupHelperBase {
 public:
  void SetDepth(int depth) override { m_depth = depth; }
  int Depth() const { return m_depth; }

 private:
  int m_depth = 0;
};

}  // namespace appfw
