#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/flow/DRLevel.h"

namespace engine {
class SceneObject;
}

namespace Brindle {

// Sits on the root object of every level template. Once the level manager has placed a level,
// OnInit registers the level's entities and colours the battle scene's grass and track planes
// and its trees from the level's row. Nothing happens per frame.
class LevelController : public engine::Component {
 public:
  // The level's row, as OnInit was given it.
  const DRLevel& Config() const { return m_levelConfig; }
  int Id() const { return m_levelConfig.Id(); }

  // Stores the row, registers every entity among the level's active objects with the entity
  // manager, then colours the grass, the track and the trees.
  void OnInit(const DRLevel& config);
  // Destroys the level's object (at the end of the frame), and with it the whole level.
  void OnDispose();

  // The grass plane ("SceneGrass") takes the colour of the grass stops at the player's progress
  // from its birth point; the track plane ("ScenePlane") likewise with the track stops. No stops:
  // the plane keeps its colour.
  void LevelGrassGraduallyColor();
  void LevelPlaneGraduallyColor();
  // Every tree of the battle root gets the tree colour on the first material of each of its
  // renderers whose name begins with "Tree 1".
  void ChengeTrees();

  // The colour `stops` (hexadecimal without "#") give at `progress` world units into a level
  // `distance` long: stop k blended into stop k + 1 along segment k, the last stop from the
  // last segment on. Empty when there are no stops or a stop used does not parse (logged).
  // A segment length below 1 or a negative progress takes the last stop (logged once per level).
  std::optional<engine::Color> GradualColor(const std::vector<std::string>& stops, int distance,
                                            float progress, std::string_view column);

 private:
  // Gives the main colour of the first material of `plane`'s mesh renderer the colour of
  // `stops` at the player's progress; an error names what is missing.
  void ColourPlane(const std::vector<std::string>& stops, engine::SceneObject* plane,
                   std::string_view planeName, std::string_view column);
  float PlayerProgress() const;

  DRLevel m_levelConfig;
  bool m_warnedLastStop = false;
};

}  // namespace Brindle
