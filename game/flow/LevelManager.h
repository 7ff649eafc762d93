#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "framework/IManager.h"

namespace engine {
class SceneObject;
}

namespace Brindle {

class DRLevel;
class LevelController;

// The life of the level being played: which row of the Level table comes next, loading its
// template and placing a copy under the battle root, tearing the previous level down, and
// opening the result form a little after a run ends. Levels are addressed by their position in
// the table. The scene owns the level copies; the manager only refers to them.
class LevelManager : public TovikFrameWork::IManager<LevelManager> {
 public:
  static constexpr std::string_view SettleForm = "Settle/SettleView";
  static constexpr std::string_view SettleGroup = "Default";
  static constexpr std::string_view GrassName = "SceneGrass";
  static constexpr std::string_view PlaneName = "ScenePlane";

  LevelManager();
  ~LevelManager() override;

  // The controller of the level in the scene; null before the first level loaded and while the
  // next one loads.
  LevelController* Controller() const;
  // The grass and track planes found by SetRoot, and the battle root; null when absent.
  engine::SceneObject* SceneGrass() const;
  engine::SceneObject* ScenePlane() const;
  engine::SceneObject* Root() const;

  // Stores the battle root, then finds the grass and track planes.
  void SetRoot(engine::SceneObject* root);
  // Finds the active objects named "SceneGrass" and "ScenePlane" (empty if absent).
  void GetSceneSpecificGo();

  // Enters the stored level row (CurLeveId). A stored row past the table's end (a shortened
  // table) enters row 0 instead, with a warning, and stores 0.
  void RestartLevel();
  // Counts the level up, moves to the next row (after the last: row 0), enters it and saves the
  // settings file.
  void EnterNextLevel();
  // Resets the player, tears the current level down (BattleEndEventArgs) and starts loading the
  // template of row `id`; once loaded, a copy is placed under the battle root, initialised with
  // the row, and battleStartEventArgs fired. A position outside the table is an error that
  // changes nothing. Of two loads in flight only the newest is placed.
  void EnterLevel(int id);
  // Ends a run: after SettleWinShowTime (won) or SettleFailShowTime seconds of scaled time,
  // opens the result form with the outcome and the two callbacks of a crash.
  void ToSettle(bool isWin, std::function<void()> reborn, std::function<void()> restart);

 private:
  // The Level table's rows in file order; empty (logged) when the table is not loaded.
  static std::vector<const DRLevel*> LevelRows();
  void PlaceLevel(const engine::SceneObject& prototype, const DRLevel& row, const std::string& assetName);

  engine::Handle<engine::SceneObject> m_objRoot;
  engine::Handle<engine::SceneObject> m_objGrass;
  engine::Handle<engine::SceneObject> m_objPlane;
  engine::Handle<LevelController> m_curLevelController;
  std::uint64_t m_latestLoad = 0;  // the serial of the newest EnterLevel's load
};

}  // namespace Brindle
