#pragma once

#include "engine/scene/Component.h"

namespace appfw {

// Sits on a UI group's object and places the group's drawing at the group's depth. The form
// manager adds one of the kind its field names to every group it creates.
class UiGroupHelperBase : public engine::Component {
 public:
  // The group's depth changed (also called once right after the group is created).
  virtual void SetDepth(int depth) = 0;
};

}  // namespace appfw
