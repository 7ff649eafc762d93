#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class Mesh;

// What the renderer keeps of a mesh renderer between frames, so that one that stays put costs a
// few comparisons: the world matrix and bounding sphere, with the transform chain and mesh they
// were built for, the colour, and the culling answer. Only the renderer reads and writes it.
struct MeshDrawCache {
  bool valid = false;          // built at least once
  std::uint64_t chain = 0;     // the transform's ChainVersion() the pose was built for
  const Mesh* mesh = nullptr;  // the mesh the bounds were built for
  // A process-unique number for the instance data (matrix and colour) as it stands, and one for
  // the bounds; each changes whenever what it covers does.
  std::uint64_t instanceStamp = 0;
  std::uint64_t boundsStamp = 0;
  float model[16] = {};
  float color[4] = {};
  Vec3 center{0, 0, 0};
  float radius = 0.0f;
  // The culling answer and what it was worked out for: a view and a set of bounds.
  std::uint64_t cullView = 0;
  std::uint64_t cullBounds = 0;
  bool visible = false;
};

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
  // Looked up when the name changes, not every frame.
  const Mesh* GetMesh() const {
    if (m_meshStale) Resolve();
    return m_resolved;
  }

  // The renderer's kept state for this mesh renderer (see MeshDrawCache).
  MeshDrawCache& DrawCache() const { return m_drawCache; }

  // The materials, in order; game code recolours them in place.
  std::vector<Material>& Materials() { return m_materials; }
  const std::vector<Material>& Materials() const { return m_materials; }

 private:
  std::string m_mesh = "Box";
  std::vector<Material> m_materials{Material{}};
  void Resolve() const;
  mutable const Mesh* m_resolved = nullptr;
  mutable std::string m_resolvedName;  // the name m_resolved was looked up for
  mutable bool m_resolveFailed = false;
  mutable bool m_meshStale = true;  // m_mesh may differ from m_resolvedName
  mutable MeshDrawCache m_drawCache;
  int m_listIndex = -1;  // place in Enabled(), -1 when not in it
  void Unlist();
};

}  // namespace engine
