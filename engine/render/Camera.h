#pragma once

#include "engine/core/Math.h"
#include "engine/render/Mat4.h"
#include "engine/scene/Component.h"

namespace engine {

// A ray in world space; `direction` is a unit vector.
struct Ray {
  Vec3 origin;
  Vec3 direction;
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its object's +z; the frame is drawn by Camera::Main() alone.
// Document fields: "fieldOfView" (vertical, degrees), "nearClip", "farClip" (world units),
// "clearColor".
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};

  Camera();
  ~Camera() override;
  void Reflect(FieldVisitor& v) override;

  // The first active and enabled camera in creation order, or null.
  static Camera* Main();

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;  // aspect = width / height

  // Screen points are pixels of a width x height screen, origin top-left, y down; z is the
  // distance in front of the camera along its forward axis (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world, float screenWidth, float screenHeight) const;
  // The ray from the camera through a screen pixel (same screen convention).
  Ray ScreenPointToRay(Vec2 screen, float screenWidth, float screenHeight) const;
};

}  // namespace engine
