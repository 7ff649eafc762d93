#pragma once

// A shown entity of the entity service: its serial id and the scene object that shows it. The
// scene owns the object; the entity only refers to it through a handle, which tests false once
// the object is gone.

#include <string>
#include <utility>

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

namespace appfw {

class Entity {
 public:
  Entity(int id, engine::SceneObject& object, std::string assetName, std::string groupName)
      : m_id(id), m_object(&object), m_assetName(std::move(assetName)), m_groupName(std::move(groupName)) {}

  int Id() const { return m_id; }
  // The object showing the entity; null once it has been destroyed.
  engine::SceneObject* Object() const { return m_object.Get(); }
  const std::string& AssetName() const { return m_assetName; }
  const std::string& GroupName() const { return m_groupName; }

 private:
  int m_id;
  engine::Handle<engine::SceneObject> m_object;
  std::string m_assetName;
  std::string m_groupName;
};

}  // namespace appfw
