/*
 * Generates the built-in shapes and gives each mesh its id and bounding radius. Each shape
 * function feeds a Builder, mostly by sampling a parametric surface over a grid and closing open
 * ends with discs; the Builder settles the winding of each triangle and then moves its arrays into
 * a Mesh. The shapes are made together on the first lookup and kept for the process.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace engine {

namespace {
// Atomic, so meshes made on different threads still get distinct ids. Counting starts at 1.
std::atomic<std::uint64_t> s_nextId{1};

using Surface = std::function<void(float u, float v, Vec3& position, Vec3& normal)>;

// Collects one mesh's vertices and indices. Several grids and discs can be added in turn, since
// indices are offset by the vertices already present. Make moves the arrays out, so it comes last
// and one builder serves one mesh.
class Builder {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Whatever order the generator produced, face the triangle along its vertices' normals, so
    // every built-in is wound alike and back faces can be culled.
    const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    // The length is twice the triangle's area, so a squared length near zero means two corners
    // coincide or all three lie on a line.
    const Vec3 face = Vec3::Cross(pb - pa, pc - pa);
    if (face.SqrLength() < 1e-14f) return;  // degenerate (a pole of a grid)
    const Vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    // Swapping two corners reverses the face. The box lists its corners in the same order on
    // opposite sides: for +x the cross product already agrees with the normal, for -x it is
    // opposed and the swap happens.
    if (Vec3::Dot(face, n) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  // A grid of (columns + 1) x (rows + 1) vertices over u, v in [0, 1].
  void Grid(int columns, int rows, const Surface& surface) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // Both loops include the end, so the last column repeats the first one's positions on a closed
    // shape but has u = 1. Sharing those vertices would run the texture backwards across the final
    // cell.
    for (int j = 0; j <= rows; ++j) {
      for (int i = 0; i <= columns; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(columns);
        const float v = static_cast<float>(j) / static_cast<float>(rows);
        Vec3 p, n;
        surface(u, v, p, n);
        Add(p, n, {u, v});
      }
    }
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        // The cell's first corner. With 10 columns the stride is 11, so column 2 of row 1 has the
        // corners 13, 14, 24 and 25, counted from base.
        const std::uint32_t a = base + static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
        // Where a row shrinks to a pole, one of these two triangles has no area and is dropped,
        // while the other still closes the surface.
        Triangle(a, a + 1, a + stride);
        Triangle(a + 1, a + stride + 1, a + stride);
      }
    }
  }
  // A flat disc at height y facing `up` (+1) or down (-1).
  void Disc(float y, float radius, float facing, int segments) {
    // The disc has vertices of its own even where it meets a side wall, because its normals point
    // along y and the edge must shade sharply.
    const std::uint32_t centre = Add({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i <= segments; ++i) {
      const float a = 2 * math::Pi * static_cast<float>(i) / static_cast<float>(segments);
      Add({radius * std::cos(a), y, radius * std::sin(a)}, {0, facing, 0},
          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i)
      Triangle(centre, first + static_cast<std::uint32_t>(i), first + static_cast<std::uint32_t>(i) + 1);
  }
  std::unique_ptr<Mesh> Make(std::string name) {
    return std::make_unique<Mesh>(std::move(name), std::move(vertices), std::move(indices));
  }
};

// Slices around each round shape. Spheres use half as many rows and capsule caps a quarter, 12 and
// 6, so a value divisible by 4 keeps these even.
constexpr int Segments = 24;

// Each face has four vertices of its own, 24 in all, since a corner shared by three faces could
// hold only one normal. The cube is 1 wide and centred on the origin.
std::unique_ptr<Mesh> MakeBox() {
  Builder b;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      const Vec3 n = axes[axis] * sign;
      const Vec3 t = axes[(axis + 1) % 3];
      const Vec3 s = axes[(axis + 2) % 3];
      const auto first = static_cast<std::uint32_t>(b.vertices.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners)
        b.Add(n * 0.5f + t * (0.5f * c[0]) + s * (0.5f * c[1]), n, {0.5f + 0.5f * c[0], 0.5f + 0.5f * c[1]});
      b.Triangle(first, first + 1, first + 2);
      b.Triangle(first, first + 2, first + 3);
    }
  }
  return b.Make("Box");
}

// The result has unit length, so it serves as both direction and normal. u = 0.25, v = 0.5 gives
// (0, 0, 1), on the equator.
Vec3 Spherical(float u, float v) {  // u around y, v from the top (0) to the bottom (1)
  const float theta = v * math::Pi;
  const float phi = u * 2 * math::Pi;
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

std::unique_ptr<Mesh> MakeSphere() {
  Builder b;
  b.Grid(Segments, Segments / 2, [](float u, float v, Vec3& p, Vec3& n) {
    n = Spherical(u, v);
    p = n * 0.5f;
  });
  return b.Make("Sphere");
}

// Radius 0.5 and height 2: v = 0 is at y = 1 and v = 1 at y = -1, where the two discs must sit to
// close it.
std::unique_ptr<Mesh> MakeCylinder() {
  Builder b;
  b.Grid(Segments, 1, [](float u, float v, Vec3& p, Vec3& n) {
    const float phi = u * 2 * math::Pi;
    n = {std::cos(phi), 0, std::sin(phi)};
    p = {0.5f * n.x, 1.0f - 2.0f * v, 0.5f * n.z};
  });
  b.Disc(1.0f, 0.5f, 1.0f, Segments);
  b.Disc(-1.0f, 0.5f, -1.0f, Segments);
  return b.Make("Cylinder");
}

// Two half spheres of radius 0.5 moved 0.5 up and down, joined by a wall from y = 0.5 to -0.5, for
// a total height of 2. The normals are horizontal on both sides of each seam, so the joins shade
// smoothly.
std::unique_ptr<Mesh> MakeCapsule() {
  Builder b;
  b.Grid(Segments, Segments / 4, [](float u, float v, Vec3& p, Vec3& n) {  // top cap
    n = Spherical(u, v * 0.5f);
    p = n * 0.5f + Vec3{0, 0.5f, 0};
  });
  b.Grid(Segments, 1, [](float u, float v, Vec3& p, Vec3& n) {
    const float phi = u * 2 * math::Pi;
    n = {std::cos(phi), 0, std::sin(phi)};
    p = {0.5f * n.x, 0.5f - v, 0.5f * n.z};
  });
  b.Grid(Segments, Segments / 4, [](float u, float v, Vec3& p, Vec3& n) {  // bottom cap
    n = Spherical(u, 0.5f + v * 0.5f);
    p = n * 0.5f - Vec3{0, 0.5f, 0};
  });
  return b.Make("Capsule");
}

std::unique_ptr<Mesh> MakeCone() {
  Builder b;
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  const float lean = 1.0f / std::sqrt(1.25f);
  b.Grid(Segments, 1, [lean](float u, float v, Vec3& p, Vec3& n) {
    const float phi = u * 2 * math::Pi;
    // The apex is a whole row of vertices at one point, each with its own slice's normal.
    const float r = 0.5f * v;  // v = 0 at the apex
    p = {r * std::cos(phi), 0.5f - v, r * std::sin(phi)};
    n = Vec3{std::cos(phi), 0.5f, std::sin(phi)} * lean;
  });
  b.Disc(-0.5f, 0.5f, -1.0f, Segments);
  return b.Make("Cone");
}

std::unique_ptr<Mesh> MakePlane() {
  Builder b;
  b.Grid(10, 10, [](float u, float v, Vec3& p, Vec3& n) {
    // A 10 x 10 square in cells of 1, with v running from z = 5 to z = -5.
    p = {10.0f * u - 5.0f, 0, 5.0f - 10.0f * v};
    n = {0, 1, 0};
  });
  return b.Make("Plane");
}

std::unique_ptr<Mesh> MakeTorus() {
  Builder b;
  // u goes around the ring and v around the tube. The outer radius is 0.35 + 0.15 = 0.5 and the
  // hole's is 0.2.
  b.Grid(Segments, Segments / 2, [](float u, float v, Vec3& p, Vec3& n) {
    const float ring = 0.35f;
    const float tube = 0.15f;
    const float a = u * 2 * math::Pi;
    const float t = v * 2 * math::Pi;
    n = {std::cos(t) * std::cos(a), std::sin(t), std::cos(t) * std::sin(a)};
    p = {(ring + tube * std::cos(t)) * std::cos(a), tube * std::sin(t),
         (ring + tube * std::cos(t)) * std::sin(a)};
  });
  return b.Make("Torus");
}

// The order must match the array in Mesh::Builtin, which pairs names and meshes by index.
constexpr std::array<std::string_view, 7> Names = {"Box",  "Sphere", "Capsule", "Cylinder",
                                                   "Cone", "Plane",  "Torus"};
}  // namespace

Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : m_name(std::move(name)),
      m_vertices(std::move(vertices)),
      m_indices(std::move(indices)),
      m_id(s_nextId.fetch_add(1)) {
  // Measured from the mesh's own origin, not from the middle of its vertices, so an off-centre
  // mesh gets a larger radius.
  for (const MeshVertex& v : m_vertices) m_boundingRadius = std::max(m_boundingRadius, v.position.Length());
}

std::span<const std::string_view> Mesh::BuiltinNames() {
  return Names;
}

// The first call builds all the shapes, even for an unknown name. The match is exact, including
// case, and the returned pointer stays owned by the static array.
const Mesh* Mesh::Builtin(std::string_view name) {
  static const std::array<std::unique_ptr<Mesh>, 7> meshes = {
      MakeBox(), MakeSphere(), MakeCapsule(), MakeCylinder(), MakeCone(), MakePlane(), MakeTorus()};
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == name) return meshes[i].get();
  return nullptr;
}

}  // namespace engine
