#pragma once

#include "framework/IManager.h"

namespace Brindle {

// The registry of live entities: the player and the sausage humans.
// Created and ticked by the manager registry; its gameplay arrives with the rest of its subsystem.
class EntityManager : public TovikFrameWork::IManager<EntityManager> {
 public:
  EntityManager();
  ~EntityManager() override;
};

}  // namespace Brindle
