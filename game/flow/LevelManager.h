#pragma once

#include "framework/IManager.h"

namespace Brindle {

// The life of the level being played: loading, entering, restarting and advancing.
// Created and ticked by the manager registry; its gameplay arrives with the rest of its subsystem.
class LevelManager : public TovikFrameWork::IManager<LevelManager> {
 public:
  LevelManager();
  ~LevelManager() override;
};

}  // namespace Brindle
