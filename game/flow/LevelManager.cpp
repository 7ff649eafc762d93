/*
 * Moves the game from one level to the next by table position. RestartLevel and EnterNextLevel
 * settle the stored position and pass it to EnterLevel, which tears down the level in play and
 * requests the new template. The load callback then hands over to PlaceLevel, which copies the
 * template under the root, initialises it and announces the battle. SetRoot has to come before a
 * load arrives, since without a root nothing is placed. The handles and m_latestLoad link these
 * steps, while the position itself lives in the tuning asset; ToSettle uses none of those members.
 */
#include "game/flow/LevelManager.h"

#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "appfw/datatable/DataTable.h"
#include "appfw/datatable/DataTableComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/TimerManager.h"
#include "game/flow/DRLevel.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameForms.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelEntities.h"
#include "game/flow/SettleViewData.h"
#include "shell/AssetUtil.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"

namespace Brindle {
namespace {

// The pointer refers into the settings object and owns nothing, so each method asks for it again
// instead of keeping it. Null means there are no settings.
TovikFrameWork::GameSettings* Tuning() {
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  return settings ? &settings->Game() : nullptr;
}

// A std::system_error from the write is logged and goes no further, so the caller carries on with
// the position held in memory.
void SaveSettings() {
  try {
    TovikFrameWork::GlobalSettings::Save();
  } catch (const std::system_error& e) {
    engine::Log::Error(std::string("LevelManager: the level position was not saved: ") + e.what());
  }
}

}  // namespace

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() = default;

LevelController* LevelManager::Controller() const {
  return m_curLevelController.Get();
}

engine::SceneObject* LevelManager::SceneGrass() const {
  return m_objGrass.Get();
}

engine::SceneObject* LevelManager::ScenePlane() const {
  return m_objPlane.Get();
}

engine::SceneObject* LevelManager::Root() const {
  return m_objRoot.Get();
}

void LevelManager::SetRoot(engine::SceneObject* root) {
  m_objRoot = root;
  // The planes are looked up by name in the current world, not below `root`, so they have to be in
  // the scene by now.
  GetSceneSpecificGo();
}

void LevelManager::GetSceneSpecificGo() {
  engine::World* world = engine::World::Current();
  m_objGrass = world != nullptr ? world->Find(GrassName) : nullptr;
  m_objPlane = world != nullptr ? world->Find(PlaneName) : nullptr;
}

// An index into this list is what the class means by a level id; it is not DRLevel::Id(). The
// pointers lead to the table's own rows, so they are used at once and not stored.
std::vector<const DRLevel*> LevelManager::LevelRows() {
  appfw::DataTableComponent* tables = GameEntry::DataTable();
  const appfw::DataTable<DRLevel>* table = tables != nullptr ? tables->GetDataTable<DRLevel>() : nullptr;
  if (table == nullptr) {
    engine::Log::Error("LevelManager: the Level table is not loaded");
    return {};
  }
  return table->GetAllDataRows();
}

void LevelManager::RestartLevel() {
  TovikFrameWork::GameSettings* game = Tuning();
  if (game == nullptr) {
    engine::Log::Error("LevelManager: no tuning asset; no level entered");
    return;
  }
  const std::size_t rows = LevelRows().size();
  // An empty table skips this repair, so the stored position survives and EnterLevel reports the
  // error. The sign is tested before the cast, because a negative int would become a huge unsigned
  // number. With 10 rows, a stored 12 becomes 0 and a stored 9 stays.
  if (rows > 0 && (game->CurLeveId < 0 || static_cast<std::size_t>(game->CurLeveId) >= rows)) {
    // A table shortened by an update leaves the stored row behind: start again from the first.
    engine::Log::Warning("LevelManager: the stored level row " + std::to_string(game->CurLeveId) +
                         " is not in the Level table's " + std::to_string(rows) + " rows; entering row 0");
    game->CurLeveId = 0;
    SaveSettings();
  }
  EnterLevel(game->CurLeveId);
}

void LevelManager::EnterNextLevel() {
  TovikFrameWork::GameSettings* game = Tuning();
  if (game == nullptr) {
    engine::Log::Error("LevelManager: no tuning asset; no level entered");
    return;
  }
  const int rows = static_cast<int>(LevelRows().size());
  // CurLevel keeps counting while CurLeveId wraps: with 3 rows, going on from row 2 gives 3 > 2,
  // hence row 0, and CurLevel still rises by one. With no rows the position becomes 0, which
  // EnterLevel logs as outside the table.
  game->CurLevel += 1;
  game->CurLeveId += 1;
  if (game->CurLeveId > rows - 1 || game->CurLeveId < 0) game->CurLeveId = 0;
  EnterLevel(game->CurLeveId);
  // After the load started: the new position is stored even if the load fails.
  SaveSettings();
}

void LevelManager::EnterLevel(int id) {
  const std::vector<const DRLevel*> rows = LevelRows();
  if (id < 0 || static_cast<std::size_t>(id) >= rows.size()) {
    engine::Log::Error("LevelManager: level position " + std::to_string(id) +
                       " is outside the Level table's " + std::to_string(rows.size()) + " rows");
    return;
  }
  // The row is copied: the table may be reloaded while the template loads.
  auto row = std::make_shared<const DRLevel>(*rows[static_cast<std::size_t>(id)]);

  const LevelEntities& entities = LevelEntities::Installed();
  if (entities.ResetPlayer) entities.ResetPlayer();
  // The entities are cleared before the level object goes. On the first entry, or while an earlier
  // load is still under way, there is no controller, so no BattleEndEventArgs is sent. The handle
  // is emptied before publishing, so Controller() is already null by then.
  if (LevelController* controller = m_curLevelController.Get()) {
    if (entities.DisposeAll) entities.DisposeAll();
    controller->OnDispose();
    // Destroyed at the end of the frame; until the next level is placed there is none.
    m_curLevelController = {};
    Kex::Publish<Kex::BattleEndEventArgs>();
  }

  const std::string assetName = AssetUtil::GetPrefabAsset(row->Path());
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) {
    engine::Log::Error("levelScene is load fail name :" + assetName);
    return;
  }
  // Numbered before the request, so the callback has something to compare. If row 4 is load 7 and
  // row 5 is load 8, the arrival of 7 finds m_latestLoad at 8 and is dropped, whichever finishes
  // first.
  const std::uint64_t serial = ++m_latestLoad;
  LevelManager* requester = this;
  appfw::LoadAssetCallbacks callbacks;
  // Sharing ownership of `row` keeps the copy alive after EnterLevel has returned.
  callbacks.success = [requester, serial, row](const std::string& loadedName, const appfw::Asset& asset,
                                               float, const appfw::UserData& userData) {
    // The manager may be gone by the time the load arrives (the game shut down).
    if (LevelManager::Instance() != requester || !appfw::Carries(userData, requester)) return;
    if (serial != requester->m_latestLoad) {
      // A later EnterLevel asked for another level meanwhile: placing this one too would put
      // two levels on the track.
      engine::Log::Info("LevelManager: " + loadedName +
                        " arrived after a newer level was asked for; not placed");
      return;
    }
    // A successful load is not enough: PlaceLevel takes a reference, which must not be made from
    // null.
    if (asset.prototype == nullptr) {
      engine::Log::Error("levelScene is load fail name :" + loadedName);
      return;
    }
    requester->PlaceLevel(*asset.prototype, *row, loadedName);
  };
  callbacks.failure = [requester](const std::string& failedName, appfw::LoadResourceStatus,
                                  const std::string& message, const appfw::UserData& userData) {
    if (!appfw::Carries(userData, requester)) return;
    engine::Log::Error("levelScene is load fail name :" + failedName);
    if (!message.empty()) engine::Log::Error(message);
  };
  resource->LoadAsset(assetName, Constant::AssetPriority::SceneAsset, std::move(callbacks),
                      appfw::UserData(requester));
}

void LevelManager::PlaceLevel(const engine::SceneObject& prototype, const DRLevel& row,
                              const std::string& assetName) {
  // The root may have been destroyed, or marked for it, while the template was loading.
  if (engine::SceneObject* root = m_objRoot.Get(); root != nullptr && !root->IsDestroying()) {
    engine::SceneObject& level = engine::Instantiate(prototype, *root);
    m_curLevelController = level.GetComponent<LevelController>();
    if (m_curLevelController.Get() == nullptr) {
      // Nothing could ever take this copy off the track again: it goes at once.
      if (engine::World* world = level.GetWorld()) world->Destroy(level);
    }
  }
  // One test covers both a missing root and a template without a LevelController, because
  // EnterLevel emptied the handle earlier. Neither case announces a battle.
  LevelController* controller = m_curLevelController.Get();
  if (controller == nullptr) {
    engine::Log::Error("m_curLevelController is null name :" + assetName);
    return;
  }
  // Initialised before the event is published, so the entities are registered and the colours
  // applied by the time handlers run.
  controller->OnInit(row);
  Kex::Publish<Kex::battleStartEventArgs>();
}

void LevelManager::ToSettle(bool isWin, std::function<void()> reborn, std::function<void()> restart) {
  auto data = std::make_shared<SettleViewData>();
  data->isWin = isWin;
  data->ReBorn = std::move(reborn);
  data->ReStart = std::move(restart);
  TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
  const TovikFrameWork::GameSettings* game = Tuning();
  // Without a timer or a delay to read, opening the form immediately still gives the run its
  // result.
  if (timers == nullptr || game == nullptr) {
    engine::Log::Error("LevelManager: no timer service or tuning; the result form opens at once");
    OpenSingleForm(SettleForm, SettleGroup, appfw::UserData(std::move(data)));
    return;
  }
  const float delay = isWin ? game->SettleWinShowTime : game->SettleFailShowTime;
  // The callback captures the shared data and not the manager, so it needs nothing of this object
  // when it fires.
  timers->Add(
      delay, [data = std::move(data)] { OpenSingleForm(SettleForm, SettleGroup, appfw::UserData(data)); },
      false, 1);
}

}  // namespace Brindle
