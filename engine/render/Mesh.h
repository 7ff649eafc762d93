#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// Triangles in CPU memory; the renderer uploads them on first use (per GL context).
class Mesh {
 public:
  Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);

  // The built-in mesh of this name, centred on the origin, in world units: "Box" (1 x 1 x 1),
  // "Sphere" (diameter 1), "Capsule" and "Cylinder" (diameter 1, height 2 along y), "Cone"
  // (base diameter 1, height 1, apex up), "Plane" (10 x 10 floor facing +y), "Torus" (outer
  // diameter 1 around y, tube diameter 0.3). Triangles are clockwise seen from outside.
  // Null for any other name (not logged: callers name what they were loading).
  static const Mesh* Builtin(std::string_view name);
  static std::span<const std::string_view> BuiltinNames();

  const std::string& Name() const { return m_name; }
  const std::vector<MeshVertex>& Vertices() const { return m_vertices; }
  const std::vector<std::uint32_t>& Indices() const { return m_indices; }
  int TriangleCount() const { return static_cast<int>(m_indices.size() / 3); }
  // The distance from the origin to the farthest vertex, in the mesh's units (for culling).
  float BoundingRadius() const { return m_boundingRadius; }
  // A process-unique number, so GPU caches can tell meshes apart without holding them.
  std::uint64_t Id() const { return m_id; }

 private:
  std::string m_name;
  std::vector<MeshVertex> m_vertices;
  std::vector<std::uint32_t> m_indices;
  std::uint64_t m_id = 0;
  float m_boundingRadius = 0;
};

}  // namespace engine
