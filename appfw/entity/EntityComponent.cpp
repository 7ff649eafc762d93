/*
 * Keeps one record per entity id in a map, each referring to its scene object through a handle.
 * Hiding takes the record out of the map before it asks the object's world to destroy the object.
 * Objects destroyed elsewhere are noticed only in Tick, so until then their records still count
 * and keep their ids taken.
 */
#include "appfw/entity/EntityComponent.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace appfw {

void EntityComponent::Tick() {
  std::erase_if(m_entities, [](const auto& entry) { return entry.second->Object() == nullptr; });
}

void EntityComponent::OnDestroyed() {
  // The objects belong to their scenes, which end them on their own; only the records go.
  m_entities.clear();
  FrameworkComponent::OnDestroyed();
}

Entity* EntityComponent::AttachEntity(int id, engine::SceneObject& object, std::string_view entityAssetName,
                                      std::string_view entityGroupName) {
  if (HasEntity(id)) {
    engine::Log::Error("entity service: entity " + std::to_string(id) + " already exists");
    return nullptr;
  }
  if (object.GetScene() == nullptr || object.IsDestroying()) {
    engine::Log::Error("entity service: object '" + object.Name() + "' for entity " + std::to_string(id) +
                       " is not in a live scene");
    return nullptr;
  }
  auto entity =
      std::make_unique<Entity>(id, object, std::string(entityAssetName), std::string(entityGroupName));
  Entity* shown = entity.get();
  // The map owns the entity, so the returned pointer ends with the record: on hiding, on service
  // shutdown, or in the Tick after its object has gone.
  m_entities.emplace(id, std::move(entity));
  return shown;
}

Entity* EntityComponent::GetEntity(int id) const {
  const auto it = m_entities.find(id);
  return it == m_entities.end() ? nullptr : it->second.get();
}

void EntityComponent::HideEntity(int id) {
  const auto it = m_entities.find(id);
  if (it == m_entities.end()) {
    engine::Log::Warning("entity service: cannot hide entity " + std::to_string(id) + ", which is not shown");
    return;
  }
  // Moved out and erased first, so that code run by the destruction finds the id free and cannot
  // invalidate `it`.
  const std::unique_ptr<Entity> entity = std::move(it->second);
  m_entities.erase(it);
  DestroyObjectOf(*entity);
}

void EntityComponent::HideAllLoadedEntities() {
  // Taken out first: destroying an object may run hooks that come back to the service.
  std::map<int, std::unique_ptr<Entity>> hidden;
  hidden.swap(m_entities);
  for (const auto& [id, entity] : hidden) DestroyObjectOf(*entity);
}

void EntityComponent::DestroyObjectOf(const Entity& entity) {
  engine::SceneObject* object = entity.Object();
  // An object already gone or on its way out needs no second Destroy.
  if (object == nullptr || object->IsDestroying()) return;
  if (engine::World* world = object->GetWorld()) world->Destroy(*object);
}

}  // namespace appfw
