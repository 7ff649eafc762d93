#pragma once

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class Mesh;

// Draws a built-in mesh at its object's transform with its materials (the first one colours the
// mesh; built-in meshes have one part). Document fields: "mesh" (built-in name), "materials".
class MeshRenderer : public Component {
 public:
  ~MeshRenderer() override;
  void Reflect(FieldVisitor& v) override;
  void OnEnabled() override;
  void OnDisabled() override;

  // Every active and enabled mesh renderer, in no particular order (the renderer sorts).
  static std::vector<MeshRenderer*>& Enabled();

  const std::string& MeshName() const { return m_mesh; }
  void SetMesh(std::string builtinName);
  // The mesh to draw; null when the name is not a built-in one (logged once per name change).
  const Mesh* GetMesh() const;

  // The materials, in order; game code recolours them in place.
  std::vector<Material>& Materials() { return m_materials; }
  const std::vector<Material>& Materials() const { return m_materials; }

 private:
  std::string m_mesh = "Box";
  std::vector<Material> m_materials{Material{}};
  mutable const Mesh* m_resolved = nullptr;
  mutable std::string m_resolvedName;  // the name m_resolved was looked up for
  mutable bool m_resolveFailed = false;
  int m_listIndex = -1;  // place in Enabled(), -1 when not in it
  void Unlist();
};

}  // namespace engine
