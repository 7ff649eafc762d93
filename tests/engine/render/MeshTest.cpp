/*
 * Checks the geometry of the built-in meshes and their lookup by exact name. For each mesh the
 * vertices are folded into a bounding box and compared with the expected corners, then the
 * triangles are walked through the index list to check which way they face.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/Mesh.h"

namespace {

using engine::Mesh;
using engine::Vec3;

struct BuiltinCase {
  const char* name{};
  Vec3 min;
  Vec3 max;
};

// Every built-in: its documented extent, unit normals, and triangles that face along their
// normals (clockwise seen from outside), which back-face culling relies on.
TEST(Mesh, BuiltinsHaveTheirSizeUnitNormalsAndOutwardTriangles) {
  const BuiltinCase cases[] = {
      {"Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Plane", {-5, 0, -5}, {5, 0, 5}},
      {"Torus", {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}},
  };
  // A built-in added without a case in this table fails here.
  ASSERT_EQ(Mesh::BuiltinNames().size(), std::size(cases));
  for (const BuiltinCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh* mesh = Mesh::Builtin(c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), c.name);
    ASSERT_GT(mesh->TriangleCount(), 0);
    // The box starts inside out, so the first vertex replaces both corners.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& v : mesh->Vertices()) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
      EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
      EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
    }
    // Pointers to members let one loop body compare x, y and z.
    for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
      EXPECT_NEAR(lo.*axis, c.min.*axis, 1e-3f);
      EXPECT_NEAR(hi.*axis, c.max.*axis, 1e-3f);
    }
    const auto& idx = mesh->Indices();
    ASSERT_EQ(idx.size() % 3, 0u);
    int inward = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      // Asserted before the lookups below, which would otherwise read past the vertices.
      ASSERT_LT(std::max({idx[i], idx[i + 1], idx[i + 2]}), mesh->Vertices().size());
      const auto& a = mesh->Vertices()[idx[i]];
      const auto& b = mesh->Vertices()[idx[i + 1]];
      const auto& d = mesh->Vertices()[idx[i + 2]];
      // With a at the origin, b on +z and d on +x, the product points to +y, so a face with upward
      // normals passes. A triangle without area gives a zero product and counts as inward.
      const Vec3 face = Vec3::Cross(b.position - a.position, d.position - a.position);
      if (Vec3::Dot(face, a.normal + b.normal + d.normal) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
}

TEST(Mesh, UnknownNamesHaveNoMeshAndIdsDiffer) {
  EXPECT_EQ(Mesh::Builtin("box"), nullptr);  // names are exact
  EXPECT_EQ(Mesh::Builtin(""), nullptr);
  EXPECT_EQ(Mesh::Builtin("Box"), Mesh::Builtin("Box"));
  EXPECT_NE(Mesh::Builtin("Box")->Id(), Mesh::Builtin("Sphere")->Id());
}

}  // namespace
