/*
 * Builds the view and projection matrices from the object's transform and the lens fields, and
 * converts between world points and screen pixels. Each camera enters the render lists when
 * constructed and leaves them when destroyed, which is where the main camera is looked up.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderLists.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Camera::Camera() {
  renderlists::AddCreated(this);
}

Camera::~Camera() {
  renderlists::RemoveCreated(this);
}

void Camera::Reflect(FieldVisitor& v) {
  Field(v, "fieldOfView", fieldOfView);
  Field(v, "nearClip", nearClip);
  Field(v, "farClip", farClip);
  Field(v, "clearColor", clearColor);
}

Camera* Camera::Main() {
  return renderlists::FirstActive<Camera>();
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  return Mat4::LookFrom(t.Position(), t.Rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // Guard the planes a document may get wrong: a zero or negative near plane breaks the depth.
  const float nearPlane = nearClip > 0.0001f ? nearClip : 0.0001f;
  // The far plane must lie beyond the near one: near 5 with far 2 gives far 6.
  const float farPlane = farClip > nearPlane ? farClip : nearPlane + 1.0f;
  const float fov = math::Clamp(fieldOfView, 1.0f, 179.0f);
  return Mat4::Perspective(fov, aspect, nearPlane, farPlane);
}

// The result's z comes from view space, before projection, so it stays a distance. An ndc of (0,
// 0) on an 800 x 600 screen lands at (400, 300).
Vec3 Camera::WorldToScreenPoint(Vec3 world, float screenWidth, float screenHeight) const {
  const float aspect = screenHeight > 0 ? screenWidth / screenHeight : 1.0f;
  const Mat4 view = ViewMatrix();
  const Vec3 local = view.MultiplyPoint(world);
  const Vec3 ndc = ProjectionMatrix(aspect).MultiplyPoint(local);
  return {(ndc.x + 1.0f) * 0.5f * screenWidth, (1.0f - ndc.y) * 0.5f * screenHeight, local.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen, float screenWidth, float screenHeight) const {
  const float aspect = screenHeight > 0 ? screenWidth / screenHeight : 1.0f;
  const float nx = screenWidth > 0 ? screen.x / screenWidth * 2.0f - 1.0f : 0.0f;
  const float ny = screenHeight > 0 ? 1.0f - screen.y / screenHeight * 2.0f : 0.0f;
  // The same clamp as in ProjectionMatrix, so rays match the drawn picture.
  const float fov = math::Clamp(fieldOfView, 1.0f, 179.0f);
  const float tanHalf = std::tan(fov * math::Deg2Rad * 0.5f);
  const Vec3 local{nx * tanHalf * aspect, ny * tanHalf, 1.0f};
  const Transform& t = GetTransform();
  return {t.Position(), (t.Rotation() * local).Normalized()};
}

}  // namespace engine
