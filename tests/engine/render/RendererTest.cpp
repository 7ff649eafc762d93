/*
 * Renders small scenes into a hidden window and judges them by the pixels read back and by the
 * renderer's counters. A test builds its scene with AddCamera, AddLight and AddMesh, calls Frame()
 * and compares chosen pixels, often at points found with WorldToScreenPoint. The fixture sets a
 * level with full resolution and no multisampling, and its camera clears to 0, 0, 64, the colour
 * expected where nothing is drawn. World, context and renderer are new for each test, while loaded
 * textures, glyphs and built-in meshes are cached for the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostRenderListener.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/visual/ParticleEmitter.h"
#include "engine/visual/TextLabel.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color;
using engine::Image;
using engine::MeshRenderer;
using engine::Vec3;
using rendertest::At;
using rendertest::Describe;
using rendertest::Near;
using rendertest::Rgba;

class RendererTest : public rendertest::RenderFixture {
 protected:
  // Sets the mesh by name and colours material slot 0. That slot must exist even when the name is
  // unknown, since the Teapot test goes through here too. The reference returned lets a test
  // change the renderer between frames.
  MeshRenderer& AddMesh(const char* mesh, Vec3 position, float scale, Color color) {
    engine::SceneObject& object = scene.CreateObject(mesh);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetLocalScale({scale, scale, scale});
    auto& drawn = object.AddComponent<MeshRenderer>();
    drawn.SetMesh(mesh);
    drawn.Materials()[0].name = "Surface";
    drawn.Materials()[0].color = color;
    return drawn;
  }
  // Sums the colour channels, 0 to 765, and leaves alpha out; the clear colour comes to 64.
  static int Brightness(Rgba p) { return p.r + p.g + p.b; }
};

TEST_F(RendererTest, LitBoxCoversTheCentreAndLeavesTheCornersClear) {
  AddCamera();
  AddLight({0, 0, 0});  // light travels along +z, onto the faces that look at the camera
  // The front face is 4 units away, where a 30 degree half angle shows 2.31 units up and 1.30
  // sideways. The box reaches 1 unit each way, so it fills the centre and stays clear of the
  // corners.
  AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  const Image frame = Frame();
  ASSERT_EQ(frame.width, Width);
  ASSERT_EQ(frame.height, Height);
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {255, 0, 0, 255}))
      << Describe(At(frame, Width / 2, Height / 2));
  for (auto [x, y] : {std::pair{0, 0}, {Width - 1, 0}, {0, Height - 1}, {Width - 1, Height - 1}})
    EXPECT_TRUE(Near(At(frame, x, y), {0, 0, 64, 255})) << x << "," << y << " " << Describe(At(frame, x, y));
}

TEST_F(RendererTest, ObjectsAppearWhereTheCameraProjectsThem) {
  engine::Camera& camera = AddCamera({0, 1, -2});
  camera.GetTransform().SetLocalEulerAngles({10, 0, 0});  // pitched down a little
  AddLight({0, 0, 0});
  AddMesh("Box", {1.5f, 0.5f, 6}, 0.5f, Color{0, 1, 0, 1});
  const Image frame = Frame();
  // The result is used directly as picture coordinates, so this also ties the camera's projection
  // to the one the renderer draws with.
  const Vec3 screen = camera.WorldToScreenPoint({1.5f, 0.5f, 6}, Width, Height);
  ASSERT_GT(screen.z, 0);
  const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
  EXPECT_GT(x, Width / 2) << "right of the camera is right on the screen";
  EXPECT_TRUE(Near(At(frame, x, y), {0, 255, 0, 255}, 8)) << Describe(At(frame, x, y));
  // The mirrored point must be clear, which would catch a picture flipped left to right.
  EXPECT_TRUE(Near(At(frame, Width - x, y), {0, 0, 64, 255}))
      << "mirrored point " << Describe(At(frame, Width - x, y));
}

TEST_F(RendererTest, SphereIsBrighterOnTheSideFacingTheLight) {
  AddCamera();
  AddLight({0, 90, 0});  // light travels along +x: the sphere's left side faces it
  AddMesh("Sphere", {0, 0, 5}, 2.0f, Color::White());
  const Image frame = Frame();
  // At 5 units one unit is about 166 pixels (480 / 2.89), so 100 pixels to either side is still
  // well inside the sphere of radius 1.
  const Rgba lit = At(frame, Width / 2 - 100, Height / 2);
  const Rgba dark = At(frame, Width / 2 + 100, Height / 2);
  EXPECT_GT(Brightness(lit), Brightness(dark) + 200) << Describe(lit) << " vs " << Describe(dark);
  // The dark side still gets the ambient light, so it is not the clear colour.
  EXPECT_GT(Brightness(dark), 64 + 60) << Describe(dark);
}

TEST_F(RendererTest, MaterialsRecolouredAtRunTimeShowInTheNextFrame) {
  AddCamera();
  AddLight({0, 0, 0});
  MeshRenderer& box = AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  // This frame lets the renderer store what it keeps between frames; without it the new colour
  // would be part of a first draw and prove nothing.
  Frame();
  box.Materials()[0].color = Color{0, 0, 1, 1};
  const Image frame = Frame();
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {0, 0, 255, 255}))
      << Describe(At(frame, Width / 2, Height / 2));
}

TEST_F(RendererTest, RenderersSharingMeshAndTextureDrawInOneCallEachInItsOwnColour) {
  AddCamera();
  AddLight({0, 0, 0});
  AddMesh("Box", {-1.5f, 0, 6}, 1.0f, Color{1, 0, 0, 1});
  AddMesh("Box", {1.5f, 0, 6}, 1.0f, Color{0, 1, 0, 1});
  // Eight more boxes, from x = -2 to 1.5, bring the batch to ten. At depth 8 the view is about 2.6
  // units wide to each side, so none is culled and the count below is 2 + 8 + 1 = 11.
  for (int i = 0; i < 8; ++i)
    AddMesh("Box", {-2.0f + 0.5f * static_cast<float>(i), 3, 8}, 0.3f, Color::White());
  AddMesh("Sphere", {0, -2, 6}, 1.0f, Color::White());
  const Image frame = Frame();
  EXPECT_EQ(renderer->LastFrameStats().meshRenderers, 11);
  EXPECT_EQ(renderer->DrawCalls(), 2) << "one batch for the boxes, one for the sphere";
  const int boxTriangles = engine::Mesh::Builtin("Box")->TriangleCount();
  const int sphereTriangles = engine::Mesh::Builtin("Sphere")->TriangleCount();
  EXPECT_EQ(renderer->Triangles(), 10 * boxTriangles + sphereTriangles);
  // Main() finds the camera added above, whose reference was not kept.
  engine::Camera& camera = *engine::Camera::Main();
  const Vec3 left = camera.WorldToScreenPoint({-1.5f, 0, 6}, Width, Height);
  const Vec3 right = camera.WorldToScreenPoint({1.5f, 0, 6}, Width, Height);
  EXPECT_TRUE(Near(At(frame, static_cast<int>(left.x), static_cast<int>(left.y)), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(frame, static_cast<int>(right.x), static_cast<int>(right.y)), {0, 255, 0, 255}));
}

TEST_F(RendererTest, ARendererThatChangesMeshBetweenFramesJoinsItsNewBatch) {
  // A scene that stays put reuses the last frame's batch order; one that changes is batched anew.
  AddCamera();
  AddLight({0, 0, 0});
  MeshRenderer& changing = AddMesh("Box", {-1.5f, 0, 6}, 1.0f, Color{1, 0, 0, 1});
  AddMesh("Box", {1.5f, 0, 6}, 1.0f, Color{0, 1, 0, 1});
  AddMesh("Sphere", {0, -2, 6}, 1.0f, Color::White());
  const int box = engine::Mesh::Builtin("Box")->TriangleCount();
  const int sphere = engine::Mesh::Builtin("Sphere")->TriangleCount();
  engine::Camera& camera = *engine::Camera::Main();
  const Vec3 left = camera.WorldToScreenPoint({-1.5f, 0, 6}, Width, Height);
  const Vec3 right = camera.WorldToScreenPoint({1.5f, 0, 6}, Width, Height);
  struct Step {
    const char* mesh;
    int triangles;
  };
  // The repeated Box step covers the unchanged scene; the next two move the renderer to the other
  // batch and back. The number of draw calls stays at 2 throughout, so the triangle count is what
  // tells which batch it joined.
  for (const Step& step : {Step{"Box", 2 * box + sphere}, Step{"Box", 2 * box + sphere},
                           Step{"Sphere", box + 2 * sphere}, Step{"Box", 2 * box + sphere}}) {
    changing.SetMesh(step.mesh);
    const Image frame = Frame();
    EXPECT_EQ(renderer->DrawCalls(), 2) << step.mesh;
    EXPECT_EQ(renderer->Triangles(), step.triangles) << step.mesh;
    EXPECT_TRUE(Near(At(frame, static_cast<int>(left.x), static_cast<int>(left.y)), {255, 0, 0, 255}))
        << step.mesh;
    EXPECT_TRUE(Near(At(frame, static_cast<int>(right.x), static_cast<int>(right.y)), {0, 255, 0, 255}))
        << step.mesh;
  }
}

// The renderer keeps each renderer's matrix, culling answer and batch slot while nothing about
// it changes; every kind of change must still show in the very next frame.
TEST_F(RendererTest, EveryChangeToAKeptMeshDrawShowsInTheNextFrame) {
  AddCamera();
  AddLight({0, 0, 0});
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  MeshRenderer& a = AddMesh("Box", {-1.5f, 0, 6}, 1.0f, red);
  MeshRenderer& b = AddMesh("Box", {1.5f, 0, 6}, 1.0f, green);
  engine::SceneObject& holder = scene.CreateObject("Holder");
  holder.GetTransform().SetPosition({0, 2, 6});
  // Created at the holder's own position and then parented with its world position kept, so its
  // local offset is zero and it lands exactly where the holder goes.
  MeshRenderer& child = AddMesh("Sphere", {0, 2, 6}, 1.0f, blue);
  child.Owner().SetParent(&holder);
  engine::Camera& camera = *engine::Camera::Main();
  // Projects a world point and reads the pixel there. The camera stays still, so points from
  // different cases can be compared.
  const auto colourAt = [&](const engine::Image& frame, Vec3 point) {
    const Vec3 p = camera.WorldToScreenPoint(point, Width, Height);
    return At(frame, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const Rgba clear{0, 0, 64, 255};
  for (int i = 0; i < 3; ++i) Frame();  // warm: everything kept

  // The cases run in order on one scene, and each starts from what the earlier ones left behind.
  // An entry with an empty change checks a second point after the change before it, so reordering
  // or removing cases alters what later ones expect.
  struct Case {
    const char* change;
    std::function<void()> apply;
    Vec3 where;
    Rgba expected;
  };
  testsupport::TempDir dir;
  // Four white pixels of four bytes make the 16 values of 255; white leaves the material's colour
  // as it is when multiplied.
  Image white{2, 2, std::vector<std::uint8_t>(16, 255)};
  ASSERT_TRUE(engine::WritePng(dir.Path() / "white.png", white));
  // Null until the case that adds the object has run. The lambdas capture it by reference, so the
  // destroying case sees the pointer set there.
  engine::SceneObject* added = nullptr;
  // In the re-parenting case, false keeps b's local numbers, so 1.5, 0, 6 becomes an offset from
  // the holder, scaled by 2.6. That puts b at x = -1.5 + 3.9 = 2.4, y = 2 and z = 6 + 15.6 = 21.6.
  const Case cases[] = {
      {"a moved prop is drawn where it went",
       [&] {
         a.GetTransform().SetPosition({-1.5f, -2, 6});
       },
       {-1.5f, -2, 6},
       {255, 0, 0, 255}},
      {"and no longer where it was", [] {}, {-1.5f, 0, 6}, clear},
      {"a moved parent takes its child along",
       [&] {
         holder.GetTransform().SetPosition({-1.5f, 2, 6});
       },
       {-1.5f, 2, 6},
       {0, 0, 255, 255}},
      {"a scaled parent scales its child",
       [&] {
         // The sphere's radius grows from 0.5 to 1.3. Around x = -1.5 it used to end at -1.0 and
         // now reaches -0.2, so the point at -0.5 is covered only if the scale got through.
         holder.GetTransform().SetLocalScale({2.6f, 2.6f, 2.6f});
       },
       {-0.5f, 2, 6},
       {0, 0, 255, 255}},
      {"a re-parented object follows its new parent",
       [&] { b.Owner().SetParent(&holder, false); },
       {-1.5f + 2.6f * 1.5f, 2, 6 + 2.6f * 6},
       {0, 255, 0, 255}},
      {"a recoloured material", [&] { a.Materials()[0].color = green; }, {-1.5f, -2, 6}, {0, 255, 0, 255}},
      {"a material given a texture keeps its colour times white",
       [&] { a.Materials()[0].texture = (dir.Path() / "white.png").string(); },
       {-1.5f, -2, 6},
       {0, 255, 0, 255}},
      {"a changed mesh", [&] { a.SetMesh("Sphere"); }, {-1.5f, -2, 6}, {0, 255, 0, 255}},
      {"a deactivated object is gone", [&] { a.Owner().SetActive(false); }, {-1.5f, -2, 6}, clear},
      {"and back when activated", [&] { a.Owner().SetActive(true); }, {-1.5f, -2, 6}, {0, 255, 0, 255}},
      {"a disabled renderer is gone", [&] { a.SetEnabled(false); }, {-1.5f, -2, 6}, clear},
      {"a new object shows",
       [&] {
         // b stood on this spot until it was re-parented, so the red seen here can only come from
         // the new box.
         added = &AddMesh("Box", {1.5f, 0, 6}, 1.0f, red).Owner();
       },
       {1.5f, 0, 6},
       {255, 0, 0, 255}},
      {"a destroyed object is gone",
       [&] {
         world->Destroy(*added);
         world->RunFrame(0.0f);  // destruction runs at the end of the frame
       },
       {1.5f, 0, 6},
       clear},
  };
  for (const Case& c : cases) {
    c.apply();
    const Image frame = Frame();
    const Rgba seen = colourAt(frame, c.where);
    // The tolerance is wide because points away from a sphere's centre are shaded below full
    // colour. It still tells the cases apart: blue and the clear colour differ by 191 in the blue
    // channel.
    EXPECT_TRUE(Near(seen, c.expected, 40)) << c.change << ": " << Describe(seen);
  }
}

TEST_F(RendererTest, RenderersOutsideTheViewAreCulledButOnesOverlappingItsEdgeAreDrawn) {
  AddCamera();
  AddLight({0, 0, 0});
  AddMesh("Box", {0, 0, -5}, 1.0f, Color::White());     // behind the camera
  AddMesh("Sphere", {40, 0, 5}, 1.0f, Color::White());  // far to the right
  AddMesh("Box", {0, 0, 5000}, 1.0f, Color::White());   // past the far plane
  // Its centre is off the screen's right edge, its left part is on it.
  const float edge = 5.0f * std::tan(30.0f * engine::math::Deg2Rad) * Width / Height;
  // The centre is at 1.92 and the left side at 1.42. The front face is at depth 4.5, where the
  // view ends at 1.46, so a strip about 7 pixels wide shows. Culling by the centre alone would
  // lose it.
  AddMesh("Box", {edge + 0.3f, 0, 5}, 1.0f, Color{1, 0, 0, 1});
  const Image frame = Frame();
  EXPECT_EQ(renderer->LastFrameStats().culled, 3);
  // Culled renderers are not part of this count.
  EXPECT_EQ(renderer->LastFrameStats().meshRenderers, 1);
  EXPECT_TRUE(Near(At(frame, Width - 2, Height / 2), {255, 0, 0, 255}))
      << Describe(At(frame, Width - 2, Height / 2));
}

TEST_F(RendererTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
  AddCamera();
  MeshRenderer& box = AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  box.SetEnabled(false);
  MeshRenderer& sphere = AddMesh("Sphere", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  sphere.Owner().SetActive(false);
  const Image frame = Frame();
  // Both ways of switching off a renderer have to keep it out of the count, not just out of the
  // picture.
  EXPECT_EQ(renderer->LastFrameStats().meshRenderers, 0);
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {0, 0, 64, 255}));
}

TEST_F(RendererTest, UnknownMeshIsLoggedAndSkipped) {
  AddCamera();
  // Opened before AddMesh, so the error is caught whether it is logged when the name is set or
  // when the frame is drawn.
  engine::LogCapture log;
  AddMesh("Teapot", {0, 0, 5}, 1.0f, Color::White());
  Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Teapot"));
  EXPECT_EQ(renderer->DrawCalls(), 0);
}

TEST_F(RendererTest, TexturesTintTheMaterialAndMissingOnesDrawInTheColourAlone) {
  AddCamera();
  AddLight({0, 0, 0});
  testsupport::TempDir dir;
  Image red{2, 2, {}};
  for (int i = 0; i < 4; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
  ASSERT_TRUE(engine::WritePng(dir.Path() / "red.png", red));
  // Yellow times red is red, so a texture that was not applied would show up as yellow.
  MeshRenderer& textured = AddMesh("Box", {-1.2f, 0, 5}, 1.5f, Color{1, 1, 0, 1});
  textured.Materials()[0].texture = (dir.Path() / "red.png").string();
  MeshRenderer& missing = AddMesh("Box", {1.2f, 0, 5}, 1.5f, Color{0, 1, 0, 1});
  // The path names a file that was never written, so loading it fails while the frame is drawn.
  missing.Materials()[0].texture = (dir.Path() / "gone.png").string();
  engine::LogCapture log;
  const Image frame = Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "gone.png"));
  engine::Camera& camera = *engine::Camera::Main();
  const Vec3 left = camera.WorldToScreenPoint({-1.2f, 0, 5}, Width, Height);
  const Vec3 right = camera.WorldToScreenPoint({1.2f, 0, 5}, Width, Height);
  EXPECT_TRUE(Near(At(frame, static_cast<int>(left.x), static_cast<int>(left.y)), {255, 0, 0, 255}))
      << "yellow times red is red: "
      << Describe(At(frame, static_cast<int>(left.x), static_cast<int>(left.y)));
  EXPECT_TRUE(Near(At(frame, static_cast<int>(right.x), static_cast<int>(right.y)), {0, 255, 0, 255}));
  EXPECT_EQ(renderer->DrawCalls(), 2) << "two textures, two batches";
}

TEST_F(RendererTest, FogTurnsFarSurfacesIntoTheFogColour) {
  AddCamera();
  AddLight({0, 0, 0});
  AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  auto& settings = scene.CreateObject("Settings").AddComponent<engine::RenderSettings>();
  settings.fog = true;
  settings.fogColor = Color{0, 1, 0, 1};
  settings.fogStart = 0.5f;
  settings.fogEnd = 1.0f;  // everything past one unit is fully fogged
  const Image frame = Frame();
  // The front face is 4 units away, well past fogEnd, so nothing of the red may remain.
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {0, 255, 0, 255}))
      << Describe(At(frame, Width / 2, Height / 2));
  // The same face now lies far before fogStart and must show its own colour, which also proves
  // that the settings are read again for each frame.
  settings.fogEnd = 1000.0f;
  settings.fogStart = 900.0f;
  const Image clearer = Frame();
  EXPECT_TRUE(Near(At(clearer, Width / 2, Height / 2), {255, 0, 0, 255}))
      << Describe(At(clearer, Width / 2, Height / 2));
}

TEST_F(RendererTest, WithoutACameraOnlyTheOverlayDraws) {
  AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  const Image frame = Frame();
  // Black rather than 0, 0, 64, because the clear colour belongs to the camera and there is none.
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {0, 0, 0, 255}));
  EXPECT_EQ(renderer->DrawCalls(), 0);
}

TEST_F(RendererTest, ParticleBurstShowsItsColour) {
  AddCamera();
  engine::SceneObject& object = scene.CreateObject("Burst");
  object.GetTransform().SetPosition({0, 0, 5});
  auto& emitter = object.AddComponent<engine::ParticleEmitter>();
  // Emission over time is switched off here and in the next line, so the 20 particles from Emit
  // are the only ones. With no speed and a point shape they all sit on the object's position, and
  // a lifetime of 10 keeps them alive for the frame.
  emitter.playOnAwake = false;
  emitter.rateOverTime = 0;
  emitter.shape = engine::ParticleShape::Point;
  emitter.startSpeed = {0, 0};
  emitter.startLifetime = {10, 10};
  emitter.startSize = {1, 1};
  emitter.startColor = Color{1, 0.5f, 0, 1};
  emitter.Emit(20);
  ASSERT_EQ(emitter.ParticleCount(), 20);
  const Image frame = Frame();
  EXPECT_EQ(renderer->LastFrameStats().particles, 20);
  // 0.5 of 255 rounds to 128. The scene has no light, so the full colour shows that particles are
  // not shaded.
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {255, 128, 0, 255}, 4))
      << Describe(At(frame, Width / 2, Height / 2));
  EXPECT_TRUE(Near(At(frame, 10, 10), {0, 0, 64, 255}));
}

// Draws a green box right after the camera has rendered, as the start-up drawing test does.
class ImmediateBox : public engine::Component, public engine::PostRenderListener {
 public:
  engine::Material material;
  int draws = 0;
  void OnPostRender(engine::Camera& /*camera*/) override {
    // DrawMeshNow draws with the material whose pass was set last, so without a valid pass nothing
    // may be drawn or counted.
    if (!material.SetPass(0)) return;
    for (int i = 0; i < 100; ++i)
      engine::Graphics::DrawMeshNow(*engine::Mesh::Builtin("Box"), {0, 0, 3}, engine::Quat::Identity());
    draws += 100;
  }
};

TEST_F(RendererTest, PostRenderListenersOnTheCameraDrawMeshesImmediately) {
  engine::Camera& camera = AddCamera();
  AddLight({0, 0, 0});
  // The listener has to sit on the camera's own object to be called after that camera has
  // rendered.
  auto& probe = camera.Owner().AddComponent<ImmediateBox>();
  probe.material.color = Color{0, 1, 0, 1};
  const Image frame = Frame();
  EXPECT_EQ(probe.draws, 100);
  // Immediate draws are not batched: 100 calls with the same mesh and material count as 100.
  EXPECT_EQ(renderer->DrawCalls(), 100);
  EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {0, 255, 0, 255}))
      << Describe(At(frame, Width / 2, Height / 2));

  // The frame is over, so no camera is rendering. Setting a pass the material lacks returns false
  // with an error, and drawing now gives a warning instead of touching GL state.
  engine::LogCapture log;
  EXPECT_FALSE(probe.material.SetPass(1));
  engine::Graphics::DrawMeshNow(*engine::Mesh::Builtin("Box"), {0, 0, 3}, engine::Quat::Identity());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "pass 1"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "outside a camera"));
}

class PostRenderCounter : public engine::Component, public engine::PostRenderListener {
 public:
  int calls = 0;
  void OnPostRender(engine::Camera& /*camera*/) override { ++calls; }
};

// Adds listeners to the camera's object from inside its own call, enough to move the list.
class PostRenderSpawner : public PostRenderCounter {
 public:
  // Pointers to components that belong to the camera's object; the test reads their counters after
  // the list of components has grown.
  std::vector<PostRenderCounter*> spawned;
  void OnPostRender(engine::Camera& camera) override {
    PostRenderCounter::OnPostRender(camera);
    // Spawns in the first call only, so the second frame calls the same 16 listeners and adds no
    // more.
    if (spawned.empty())
      for (int i = 0; i < 16; ++i) spawned.push_back(&camera.Owner().AddComponent<PostRenderCounter>());
  }
};

TEST_F(RendererTest, ListenersAddedDuringPostRenderAreFirstCalledInTheNextFrame) {
  engine::Camera& camera = AddCamera();
  auto& spawner = camera.Owner().AddComponent<PostRenderSpawner>();
  auto& after = camera.Owner().AddComponent<PostRenderCounter>();  // walked after the list moved
  Frame();
  EXPECT_EQ(spawner.calls, 1);
  EXPECT_EQ(after.calls, 1);
  ASSERT_EQ(spawner.spawned.size(), 16u);
  // The new listeners were in the list before the walk ended, yet they must not be called during
  // it.
  for (const PostRenderCounter* added : spawner.spawned) EXPECT_EQ(added->calls, 0);
  Frame();
  EXPECT_EQ(spawner.calls, 2);
  EXPECT_EQ(after.calls, 2);
  // Exactly one call each, so the second frame neither skips a new listener nor visits it twice.
  for (const PostRenderCounter* added : spawner.spawned) EXPECT_EQ(added->calls, 1);
}

// GPU copies belong to one context. The process-wide caches (a loaded texture, the font's
// glyphs, the built-in meshes) draw again in a context made after the first is gone, and a
// renderer draws into its own context even when another one was made current since.
TEST_F(RendererTest, CachedTexturesAndGlyphsDrawInEveryContext) {
  AddCamera();
  AddLight({0, 0, 0});
  testsupport::TempDir dir;
  Image red{2, 2, {}};
  for (int i = 0; i < 4; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
  ASSERT_TRUE(engine::WritePng(dir.Path() / "red.png", red));
  MeshRenderer& box = AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 1, 0, 1});
  box.Materials()[0].texture = (dir.Path() / "red.png").string();
  class Caption : public engine::OverlayDrawer {
   public:
    void DrawOverlay(engine::Draw2D& d) override {
      d.DrawText(nullptr, 48, "第12关", {0, 0, Width, 100}, Color::White(),
                 engine::TextAlignment::MiddleCenter);
    }
  } caption;
  engine::Draw2D::AddOverlayDrawer(caption);
  // Draws through the fixture's renderer member, so the same check works after that renderer has
  // been replaced.
  const auto check = [&](const char* when) {
    const Image frame = Frame();
    EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {255, 0, 0, 255}))
        << when << ": " << Describe(At(frame, Width / 2, Height / 2));
    // Counts pixels above 600 of 765 in the top 100 rows. Only the white caption gets there: the
    // clear colour sums to 64 and the red box to 255.
    int ink = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < Width; ++x) ink += Brightness(At(frame, x, y)) > 600 ? 1 : 0;
    EXPECT_GT(ink, 200) << when << ": the caption's glyphs";
  };
  check("first context");

  // The renderer goes first, while the context that holds its GL objects still exists, in the same
  // order as the fixture's TearDown.
  renderer.reset();
  context.reset();
  context = testsupport::MakeHiddenContext(Width, Height);
  ASSERT_NE(context, nullptr);
  renderer = std::make_unique<engine::Renderer>(*context);
  check("a new context after the first is gone");

  // Creating a context makes it current, so the next frame starts with the wrong one active.
  auto other = testsupport::MakeHiddenContext(16, 16);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(engine::GraphicsContext::Current(), other.get());
  check("another context current");
  // Drawing the frame must have switched back to the renderer's own context.
  EXPECT_EQ(engine::GraphicsContext::Current(), context.get());
}

TEST_F(RendererTest, QualityLevelScalesTheRenderTargetButNotTheScreen) {
  AddCamera();
  AddLight({0, 0, 0});
  AddMesh("Box", {0, 0, 5}, 2.0f, Color{1, 0, 0, 1});
  struct Case {
    int level;
    bool expensive;
    int width, height, samples;
  };
  // The order matters, since the sample count carries over from case to case. Level 5 without an
  // expensive change keeps the 0 of level 2, and level 3 without one keeps the 4 of level 5. Sizes
  // follow the level at once: level 2 gives 540 * 0.75 = 405 by 960 * 0.75 = 720.
  const Case cases[] = {
      {0, true, 270, 480, 0},                           // half resolution
      {2, true, 405, 720, 0}, {5, false, 540, 960, 0},  // multisampling waits for an expensive change
      {5, true, 540, 960, 4}, {3, false, 540, 960, 4},  // and stays until the next one
      {3, true, 540, 960, 0},
  };
  for (const Case& c : cases) {
    engine::Quality::SetQualityLevel(c.level, c.expensive);
    const Image frame = Frame();
    EXPECT_EQ(renderer->RenderTargetWidth(), c.width) << "level " << c.level;
    EXPECT_EQ(renderer->RenderTargetHeight(), c.height) << "level " << c.level;
    EXPECT_EQ(renderer->RenderTargetSamples(), c.samples)
        << "level " << c.level << " expensive " << c.expensive;
    // The picture read back has the window's size, however small the render target was.
    EXPECT_EQ(frame.width, Width);
    EXPECT_EQ(frame.height, Height);
    EXPECT_TRUE(Near(At(frame, Width / 2, Height / 2), {255, 0, 0, 255})) << "level " << c.level;
  }
}

TEST_F(RendererTest, FrameWrittenAsPngReadsBackEqual) {
  AddCamera();
  // A slanted light on a curved mesh gives many shades, a harder test for the file than flat
  // colours.
  AddLight({30, 20, 0});
  AddMesh("Torus", {0, 0, 3}, 2.0f, Color{0.9f, 0.6f, 0.2f, 1});
  const Image frame = Frame();
  testsupport::TempDir dir;
  const std::filesystem::path path = dir.Path() / "frame.png";
  ASSERT_TRUE(engine::WritePng(path, frame));
  Image back;
  ASSERT_TRUE(engine::ReadPng(path, back));
  EXPECT_EQ(back.width, frame.width);
  EXPECT_EQ(back.height, frame.height);
  // PNG is lossless, so all 540 * 960 * 4 bytes must match without any tolerance.
  EXPECT_TRUE(back.rgba == frame.rgba);
}

// Every kind of draw at once; once warm, a frame allocates nothing (per-frame paths never do).
TEST_F(RendererTest, WarmFramesAllocateNothing) {
  AddCamera();
  AddLight({30, 20, 0});
  testsupport::TempDir dir;
  Image white{1, 1, {255, 255, 255, 255}};
  ASSERT_TRUE(engine::WritePng(dir.Path() / "white.png", white));
  // Alternating meshes, with a texture on each third renderer, give four combinations of mesh and
  // texture, so batching has real sorting to do.
  for (int i = 0; i < 30; ++i) {
    MeshRenderer& r = AddMesh(i % 2 == 0 ? "Box" : "Cone", {-3.0f + 0.2f * static_cast<float>(i), 0, 8}, 0.5f,
                              Color{0.5f, 0.5f, 1, 1});
    if (i % 3 == 0) r.Materials()[0].texture = (dir.Path() / "white.png").string();
  }
  engine::SceneObject& sparks = scene.CreateObject("Sparks");
  sparks.GetTransform().SetPosition({0, 1, 6});
  auto& emitter = sparks.AddComponent<engine::ParticleEmitter>();
  emitter.playOnAwake = false;
  // The world is not stepped while frames are counted, so these particles stay as they are.
  emitter.Emit(50);
  auto& label = scene.CreateObject("Label").AddComponent<engine::TextLabel>();
  label.GetTransform().SetPosition({0, 2, 6});
  label.SetText("第12关");
  class Caption : public engine::OverlayDrawer {
   public:
    void DrawOverlay(engine::Draw2D& d) override {
      // The scissor is pushed and popped within the same call, so the clip does not leak into
      // later overlay drawing.
      d.PushScissor({0, 0, 300, 300});
      d.DrawQuad({10, 10, 100, 30}, Color{0, 0, 0, 0.5f});
      d.DrawText(nullptr, 24, "第12关 130", {10, 10, 280, 30}, Color::White(),
                 engine::TextAlignment::MiddleCenter);
      d.PopScissor();
    }
  } caption;
  engine::Draw2D::AddOverlayDrawer(caption);
  // Immediate draws after the camera, as the start-up drawing test makes every frame.
  auto& probe = engine::Camera::Main()->Owner().AddComponent<ImmediateBox>();
  probe.material.color = Color{0, 1, 0, 1};
  // The GL driver allocates for its own work every frame; the renderer itself must not, and a
  // screenshot of every frame goes into the same picture.
  EXPECT_EQ(OwnAllocationsOfWarmFrames(3, 5), 0u);
  // Three warm and five counted frames make 8, with 100 draws in each. This and the next two
  // checks make sure the count of zero allocations did not come from frames that drew nothing.
  EXPECT_EQ(probe.draws, 8 * 100);
  EXPECT_GT(renderer->LastFrameStats().particles, 0);
  EXPECT_EQ(renderer->LastFrameStats().meshRenderers, 30);
}

}  // namespace
