#pragma once

#include <functional>

namespace engine {
class SceneObject;
}

namespace Brindle {

// What the level flow asks of the battle's entities. The entity layer stands on the flow, so it
// installs these when the entity manager is made; the flow only calls them. A member left empty
// does nothing (0 for the progress).
struct LevelEntities {
  // Puts the player back at its birth point for a new level, if there is a player.
  std::function<void()> ResetPlayer;
  // Clears the entities of the level being left (the entity manager's disposal).
  std::function<void()> DisposeAll;
  // Registers every entity among the active objects of a placed level.
  std::function<void(engine::SceneObject& level)> Register;
  // The player's forward (z) distance from its birth point, world units; 0 without a player.
  std::function<float()> PlayerProgress;

  // The hooks in use (one set for the process, main thread only).
  static LevelEntities& Installed() {
    static LevelEntities hooks;
    return hooks;
  }
};

}  // namespace Brindle
