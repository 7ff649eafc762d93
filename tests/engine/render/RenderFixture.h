#pragma once

// A hidden 540 x 960 window with a GL context and a renderer, and a world with one scene, for the
// tests that draw and read pixels back. Without GL the test fails (it never skips): the machines
// that run the tests have offscreen GL.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Image.h"
#include "engine/render/Quality.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/OffscreenGl.h"

namespace rendertest {

struct Rgba {
  int r, g, b, a;
};

inline Rgba At(const engine::Image& image, int x, int y) {
  const std::uint32_t p = image.Pixel(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}

inline bool Near(Rgba p, Rgba q, int tolerance = 3) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
         std::abs(p.b - q.b) <= tolerance;
}

inline std::string Describe(Rgba p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
         std::to_string(p.a) + ")";
}

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int Width = 540;
  static constexpr int Height = 960;
  static constexpr engine::Color Clear{0.0f, 0.0f, 0.25f, 1.0f};  // rgb 0, 0, 64

  void SetUp() override {
    engine::Quality::SetQualityLevel(3, true);  // full resolution, no multisampling: exact pixels
    context = testsupport::MakeHiddenContext(Width, Height);
    ASSERT_NE(context, nullptr);
    renderer = std::make_unique<engine::Renderer>(*context);
  }

  void TearDown() override {
    renderer.reset();
    world.reset();
    context.reset();
    engine::Quality::SetQualityLevel(5, true);
  }

  // A camera at the origin looking along +z, and a light shining straight down +z from behind it.
  engine::Camera& AddCamera(engine::Vec3 position = {0, 0, 0}) {
    engine::SceneObject& object = scene.CreateObject("Camera");
    object.GetTransform().SetPosition(position);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.clearColor = Clear;
    return camera;
  }
  engine::DirectionalLight& AddLight(engine::Vec3 eulerDegrees) {
    engine::SceneObject& object = scene.CreateObject("Light");
    object.GetTransform().SetLocalEulerAngles(eulerDegrees);
    return object.AddComponent<engine::DirectionalLight>();
  }

  // Draws a frame and reads it back; a GL error in it fails the test.
  engine::Image Frame() {
    engine::LogCapture log;
    renderer->RenderFrame(*world);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "GL error")) << "the frame made a GL error";
    return renderer->ReadPixels();
  }

  // Our own allocations over `counted` frames, each read back into one reused picture as a
  // screenshot every frame would be, after `warm` frames that fill the caches.
  std::uint64_t OwnAllocationsOfWarmFrames(int warm = 3, int counted = 5) {
    engine::Image shot;
    for (int i = 0; i < warm; ++i) {
      renderer->RenderFrame(*world);
      renderer->ReadPixels(shot);
    }
    testsupport::AllocationScope scope;
    for (int i = 0; i < counted; ++i) {
      renderer->RenderFrame(*world);
      renderer->ReadPixels(shot);
    }
    return scope.OwnCount();
  }

  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  engine::Scene& scene = world->CreateScene("Main");
  std::unique_ptr<engine::GraphicsContext> context;
  std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace rendertest
