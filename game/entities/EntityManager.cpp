#include "game/entities/EntityManager.h"

#include <algorithm>
#include <span>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/effects/EffectManager.h"
#include "game/entities/BaseEntity.h"
#include "game/entities/Entity_Player.h"
#include "game/entities/Entity_Purse.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/entities/Entity_Wall.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelEntities.h"

namespace Brindle {
namespace {

bool IsRunning() {
  const GameMaster* master = GameMaster::Instance();
  return master != nullptr && master->CurGameState() == EnumGameState::Runing;
}

// Instances of an effect loaded with a level at most: more than this rarely play at once, and
// the pool still grows when they do.
constexpr std::size_t PreloadedEffects = 8;

// Fills the effect pools for the level's kills and bursts while it loads.
void PreloadEffects(std::span<BaseEntity* const> entities) {
  EffectManager* effects = EffectManager::Instance();
  if (effects == nullptr) return;
  std::size_t humans = 0;
  std::size_t purses = 0;
  for (const BaseEntity* entity : entities) {
    if (dynamic_cast<const Entity_SausageHuman*>(entity) != nullptr) ++humans;
    if (dynamic_cast<const Entity_Purse*>(entity) != nullptr) ++purses;
  }
  effects->Preload(Entity_SausageHuman::BloodEffect, std::min(humans, PreloadedEffects));
  effects->Preload(Entity_Purse::BurstEffect, std::min(purses, PreloadedEffects));
}

}  // namespace

EntityManager::EntityManager() = default;
EntityManager::~EntityManager() = default;

void EntityManager::Init() {
  IManager<EntityManager>::Init();
  // Each hook looks the manager up when it runs, so a hook that outlives this manager (tests
  // make several in one process) reaches the one there is then, or none.
  LevelEntities& hooks = LevelEntities::Installed();
  hooks.ResetPlayer = [] {
    const EntityManager* entities = EntityManager::Instance();
    if (Entity_Player* player = entities != nullptr ? entities->Player() : nullptr) player->Reset();
  };
  hooks.DisposeAll = [] {
    if (EntityManager* entities = EntityManager::Instance()) entities->Dispose();
  };
  hooks.Register = [](engine::SceneObject& level) {
    EntityManager* entities = EntityManager::Instance();
    if (entities == nullptr) return;
    std::vector<BaseEntity*> found;
    level.GetComponentsInChildren(found);
    entities->AddEntity(found);
    PreloadEffects(found);
  };
  hooks.PlayerProgress = [] {
    const EntityManager* entities = EntityManager::Instance();
    const Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
    return player != nullptr ? player->Position().z - player->BirthPoint.z : 0.0f;
  };
}

Entity_Player* EntityManager::Player() const {
  return m_player.Get();
}

void EntityManager::SetPlayer(Entity_Player* player) {
  m_player = player;
  if (player != nullptr) player->OnInit();
}

void EntityManager::AddEntity(std::span<BaseEntity* const> entities) {
  for (BaseEntity* entity : entities) AddEntity(entity);
}

void EntityManager::AddEntity(std::span<const engine::Handle<BaseEntity>> entities) {
  for (const engine::Handle<BaseEntity>& entity : entities) AddEntity(entity.Get());
}

void EntityManager::AddEntity(BaseEntity* entity) {
  if (entity == nullptr) return;
  entity->OnInit();
  switch (entity->EntityType) {
    case EnumEntityObject::Wall:
      // The type code is an editor field: an object may claim to be a wall without the class.
      if (auto* wall = dynamic_cast<Entity_Wall*>(entity)) {
        m_walls.emplace_back(wall);
      } else {
        engine::Log::Warning("EntityManager: '" + entity->Owner().Name() +
                             "' has the wall type code but is no wall; not listed");
      }
      break;
    case EnumEntityObject::SausageHuman:
      if (auto* human = dynamic_cast<Entity_SausageHuman*>(entity)) {
        m_sausageHuman.emplace_back(human);
      } else {
        engine::Log::Warning("EntityManager: '" + entity->Owner().Name() +
                             "' has the sausage human type code but is no sausage human; not listed");
      }
      break;
    default:
      break;
  }
}

void EntityManager::Dispose() {
  ClearEntity();
}

void EntityManager::ClearEntity() {
  // The player registers itself before any level loads, but it goes with the battle scene (and
  // the registry disposes every manager when the game shuts down): without it there is simply
  // nothing to reset, and the level's entities are still cleared.
  if (Entity_Player* player = m_player.Get()) player->Reset();
  // Index walk: a disposal never changes the list, but a bound read each turn costs nothing.
  for (std::size_t i = 0; i < m_sausageHuman.size(); ++i) {
    if (Entity_SausageHuman* human = m_sausageHuman[i].Get()) human->OnDispose();
  }
  m_sausageHuman.clear();
  m_walls.clear();
}

void EntityManager::OnUpdate() {
  if (!IsRunning()) return;
  if (Entity_Player* player = m_player.Get()) player->OnUpdate();
  for (std::size_t i = 0; i < m_sausageHuman.size(); ++i) {
    if (Entity_SausageHuman* human = m_sausageHuman[i].Get()) human->OnUpdate();
  }
}

void EntityManager::OnFixedUpdate() {
  if (!IsRunning()) return;
  if (Entity_Player* player = m_player.Get()) player->OnFixedUpdate();
  for (std::size_t i = 0; i < m_sausageHuman.size(); ++i) {
    if (Entity_SausageHuman* human = m_sausageHuman[i].Get()) human->OnFixedUpdate();
  }
}

}  // namespace Brindle
