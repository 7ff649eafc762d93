#pragma once

// The entity service: shown entities by serial id. No game code shows entities from templates in
// this build, so entities come in only by attaching an object that is already in a scene; the
// service then owns that object's fate: hiding an entity destroys its object (at the end of the
// frame). The boot hides everything before it changes scenes. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/entity/Entity.h"

namespace appfw {

class EntityComponent final : public FrameworkComponent {
 public:
  // Forgets entities whose objects were destroyed elsewhere (a scene unloaded under them).
  void Tick() override;
  void OnDestroyed() override;

  // Shows `object` (in a live scene) as entity `id`. A taken id, or an object outside
  // a scene, is refused with an error log and gives null. The entity lives until hidden.
  Entity* AttachEntity(int id, engine::SceneObject& object, std::string_view entityAssetName,
                       std::string_view entityGroupName);

  // Shown entities.
  std::size_t EntityCount() const { return m_entities.size(); }
  bool HasEntity(int id) const { return m_entities.count(id) != 0; }
  // The shown entity `id`, null when there is none.
  Entity* GetEntity(int id) const;

  // Hides entity `id`: it leaves the service and its object is destroyed. An unknown id is a
  // warning.
  void HideEntity(int id);
  // Drops every show that has not completed. Attaching completes at once and templates are not
  // shown through the service, so no show is ever pending and there is nothing to drop.
  void HideAllLoadingEntities() {}
  // Hides every shown entity.
  void HideAllLoadedEntities();

 private:
  void DestroyObjectOf(const Entity& entity);

  std::map<int, std::unique_ptr<Entity>> m_entities;
};

}  // namespace appfw
