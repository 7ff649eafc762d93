#pragma once

#include <span>
#include <vector>

#include "engine/scene/Handle.h"
#include "framework/IManager.h"

namespace Brindle {

class BaseEntity;
class Entity_Player;
class Entity_SausageHuman;
class Entity_Wall;

// The registry of the live entities: the player, the sausage humans and the walls of the loaded
// level. The scene owns every entity; the manager only refers to them (handles that test false
// once an entity is gone), destroys the humans when it clears, and never destroys walls or the
// player. Ticks run only while the game state is Runing.
class EntityManager : public TovikFrameWork::IManager<EntityManager> {
 public:
  EntityManager();
  ~EntityManager() override;

  // Registered sausage humans and walls, in registration order (a twice-registered entity is
  // listed twice).
  std::vector<engine::Handle<Entity_SausageHuman>> m_sausageHuman;
  std::vector<engine::Handle<Entity_Wall>> m_walls;

  // The player, or null before it registered (or once its object is gone).
  Entity_Player* Player() const;
  // Stores the player and runs its OnInit.
  void SetPlayer(Entity_Player* player);

  // Registers every non-null entity of the list, in order.
  void AddEntity(std::span<BaseEntity* const> entities);
  void AddEntity(std::span<const engine::Handle<BaseEntity>> entities);
  // Runs the entity's OnInit, then lists it if it is a wall or a sausage human. Null: nothing.
  void AddEntity(BaseEntity* entity);

  // Registers as every manager does and hands the level flow what it asks of the entities
  // (LevelEntities).
  void Init() override;
  // Clears the level's entities and stays registered, so the ticks go on for the next level.
  void Dispose() override;
  // Resets the player, disposes every listed human (its object is destroyed at the end of the
  // frame) and forgets the humans and the walls.
  void ClearEntity();

  // The player's, then every listed human's tick, only while the state is Runing.
  void OnUpdate() override;
  void OnFixedUpdate() override;

 private:
  engine::Handle<Entity_Player> m_player;
};

}  // namespace Brindle
