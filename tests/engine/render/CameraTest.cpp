/*
 * Checks how Camera and DirectionalLight pick their main instance and how a camera maps between
 * world and screen. Each test builds its objects in a fresh World with one scene. Main takes no
 * world or scene, so it has to find the components by itself. The projection tests go through the
 * object's transform and pass the screen size in with each call.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

class CameraTest : public ::testing::Test {
 protected:
  Camera& Add(const char* name) { return scene.CreateObject(name).AddComponent<Camera>(); }
  engine::World world;
  // Bound to the scene that `world` creates, so it must stay declared after `world`.
  engine::Scene& scene = world.CreateScene("Main");
};

// Disabling the camera and deactivating its object both take it out of the choice. Once enabled
// again, the first camera is back in front, as creation order counts and not the order of
// enabling.
TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraInCreationOrder) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = Add("First");
  Camera& second = Add("Second");
  EXPECT_EQ(Camera::Main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &second);
  second.Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &first);
}

TEST_F(CameraTest, ScreenPointsAndRaysAreInverse) {
  Camera& camera = Add("View");
  camera.GetTransform().SetPosition({1, 2, -3});
  camera.GetTransform().SetLocalEulerAngles({15, -20, 0});
  const float w = 540, h = 960;
  // A point straight ahead lands in the middle of the screen, at (270, 480), and z carries its
  // distance of 7 along the view axis.
  const Vec3 centre =
      camera.WorldToScreenPoint(camera.GetTransform().Position() + camera.GetTransform().Forward() * 7, w, h);
  EXPECT_NEAR(centre.x, w / 2, 1e-2f);
  EXPECT_NEAR(centre.y, h / 2, 1e-2f);
  EXPECT_NEAR(centre.z, 7, 1e-4f);
  // Each pixel becomes a ray, a point 12 units along it is projected back, and the same pixel must
  // come out. The list includes two opposite corners of the screen, where errors in the aspect
  // ratio or the field of view would show most.
  for (Vec2 pixel : {Vec2{0, 0}, Vec2{540, 960}, Vec2{100, 800}, Vec2{400, 30}}) {
    const engine::Ray ray = camera.ScreenPointToRay(pixel, w, h);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-5f);
    const Vec3 back = camera.WorldToScreenPoint(ray.GetPoint(12), w, h);
    EXPECT_NEAR(back.x, pixel.x, 0.05f);
    EXPECT_NEAR(back.y, pixel.y, 0.05f);
  }
  // Up in the world is up on the screen (smaller y); behind the camera has a negative depth.
  const Vec3 above = camera.WorldToScreenPoint(
      camera.GetTransform().Position() + camera.GetTransform().Forward() * 5 + camera.GetTransform().Up(), w,
      h);
  EXPECT_LT(above.y, h / 2);
  EXPECT_LT(
      camera.WorldToScreenPoint(camera.GetTransform().Position() - camera.GetTransform().Forward(), w, h).z,
      0);
}

// Taken literally, these values would divide by zero: a field of view of 0 has a tangent of 0. The
// test asks only for finite numbers, not for particular ones.
TEST_F(CameraTest, BrokenPlanesAndFieldOfViewStillGiveAFiniteProjection) {
  Camera& camera = Add("View");
  camera.nearClip = 0;
  camera.farClip = -5;
  camera.fieldOfView = 0;
  const engine::Mat4 p = camera.ProjectionMatrix(0.5f);
  for (float v : p.m) EXPECT_TRUE(std::isfinite(v));
  const Vec3 s = camera.WorldToScreenPoint({0, 0, 10}, 0, 0);  // an empty screen divides by nothing
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

TEST_F(CameraTest, LightShinesAlongItsObjectsForwardAxis) {
  auto& light = scene.CreateObject("Sun").AddComponent<engine::DirectionalLight>();
  // A positive pitch turns the forward axis downwards, so 90 degrees gives a direction with y =
  // -1.
  light.GetTransform().SetLocalEulerAngles({90, 0, 0});  // pitched straight down
  const Vec3 d = light.Direction();
  EXPECT_NEAR(d.y, -1.0f, 1e-5f);
  EXPECT_EQ(engine::DirectionalLight::Main(), &light);
}

}  // namespace
