#pragma once

#include "framework/IManager.h"

namespace Brindle {

// The pool of one-shot effects.
// Created and ticked by the manager registry; its gameplay arrives with the rest of its subsystem.
class EffectManager : public TovikFrameWork::IManager<EffectManager> {
 public:
  EffectManager();
  ~EffectManager() override;
};

}  // namespace Brindle
