// One frame of a busy scene drawn offscreen at 540 x 960: 500 mesh renderers (four built-in
// meshes, each its own colour), 2,000 live particles and a full-screen interface of 60 widgets
// (40 image widgets and 20 text widgets on one canvas scaled from the 1080 x 1920 reference),
// rendered through the Renderer, against a bare loop that issues the same GL work with no engine
// objects: the same shaders, targets, instance uploads and draw calls, with its geometry in plain
// arrays. Both run at quality 3 (full resolution, no multisampling) and at the game's default 5
// (4x multisampling, resolved before the interface is drawn), and both wait for the GPU
// (glFinish) so the driver's work counts in the wall time.
//
// On these machines the "GPU" is the software rasteriser: nearly all of a frame's time is the
// driver's, and the wall-time ratio says little about our code. bench/compare render counts the
// instructions spent outside the GL driver per frame on each side (what our renderer costs the
// CPU against the bare loop's own work); here Google Benchmark prints the wall time and the
// allocations per frame (all of them, and our own: the driver allocates for itself every frame).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/CompareRun.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Font.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Mat4.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/visual/ParticleEmitter.h"
#include "tests/support/AllocCounter.h"

namespace {

using engine::Color;
using engine::Vec3;

// Both dimensions are half of the interface's 1080 x 1920 reference. PlaceWidget's fixed factor of
// 2 and the bare loop's 32 pixel text depend on that ratio, so a new size here needs those changed
// too.
constexpr int Width = 540;
constexpr int Height = 960;
// Must stay a multiple of the four meshes: the bare loop draws MeshCount / 4 instances per mesh
// and finds each group's start from the same quotient. 500 gives 125 each; 502 would give uneven
// groups and wrong offsets.
constexpr int MeshCount = 500;
constexpr int EmitterCount = 4;
constexpr int ParticlesPerEmitter = 500;
constexpr int PanelCount = 40;
constexpr int TextCount = 20;
// Placement::mesh indexes this array on both sides, and the bare loop keeps its buffers and
// instance groups in the same order.
const char* const MeshNames[4] = {"Box", "Sphere", "Cylinder", "Capsule"};
// High and far enough back that every prop is in view: both loops draw all of them.
constexpr Vec3 CameraPosition{0, 18, -16};
// RunBare derives its view matrix and its particle billboard axes from this same angle, so both
// sides see the same view.
constexpr Vec3 CameraEuler{35, 0, 0};

// One prop, as plain data that both sides read. The scale is uniform, and `mesh` is an index into
// MeshNames.
struct Placement {
  Vec3 position;
  Vec3 euler;
  float scale;
  Color color;
  int mesh;
};

// Lays the props on a fixed grid, ten to a row, with nothing random, so each call returns the same
// list. Prop 23 is in column 3, row 2: x = -4.5 + 3 = -1.5, z = 2 + 2 * 2 = 6, turned 161 degrees,
// scale 0.9, red 0.4, mesh 3. The last one, 499, stands at x = 4.5, z = 100.
std::vector<Placement> Placements() {
  std::vector<Placement> out;
  for (int i = 0; i < MeshCount; ++i) {
    const float fi = static_cast<float>(i);
    out.push_back({{-4.5f + static_cast<float>(i % 10), 0.5f, 2.0f + 2.0f * static_cast<float>(i / 10)},
                   {0, fi * 7.0f, 0},
                   0.6f + 0.1f * static_cast<float>(i % 4),
                   {0.2f + 0.6f * static_cast<float>(i % 7) / 6.0f, 0.5f,
                    1.0f - 0.7f * static_cast<float>(i % 5) / 4.0f, 1},
                   i % 4});
  }
  return out;
}

// Ten rows of four, in screen pixels with y growing downwards. Panel 39 starts at x = 20 + 3 * 128
// = 404, y = 40 + 9 * 90 = 850 and ends at 522, 930, just inside the 540 x 960 screen.
engine::Rect PanelRect(int i) {
  return {20.0f + static_cast<float>(i % 4) * 128.0f, 40.0f + static_cast<float>(i / 4) * 90.0f, 118.0f,
          80.0f};
}
// Ten rows of two with the panels' row spacing, so the texts lie over the panels and must be drawn
// after them. Text 19 starts at x = 280, y = 850 and ends at x = 530.
engine::Rect TextRect(int i) {
  return {20.0f + static_cast<float>(i % 2) * 260.0f, 40.0f + static_cast<float>(i / 2) * 90.0f, 250.0f,
          40.0f};
}
// Text 0 ends in 1000 and text 19 in 1000 + 37 * 19 = 1703. The strings mix multi-byte characters
// with digits, so the bare loop has to walk them by code point, not by byte.
std::string TextOf(int i) {
  return "第" + std::to_string(i + 1) + "关 " + std::to_string(1000 + 37 * i);
}

// A widget's rectangle, given in screen pixels from the top-left, on a canvas whose reference is
// twice the screen: anchored at the canvas's top-left corner.
engine::RectTransform& PlaceWidget(engine::SceneObject& canvas, const engine::Rect& pixels) {
  engine::SceneObject& object = canvas.CreateChild("Widget");
  auto& rect = object.AddComponent<engine::RectTransform>();
  // With both anchors on one point the size delta is the widget's whole size, and the pivot in the
  // same corner makes the anchored position that of its top-left corner.
  rect.SetAnchorMin({0, 1});
  rect.SetAnchorMax({0, 1});
  rect.SetPivot({0, 1});
  // Canvas y grows upwards while the given rectangle's grows downwards, hence the minus. Panel 0
  // at pixel (20, 40), sized 118 x 80, becomes position (40, -80) and size (236, 160).
  rect.SetAnchoredPosition({2 * pixels.x, -2 * pixels.y});
  rect.SetSizeDelta({2 * pixels.width, 2 * pixels.height});
  return rect;
}

// Filled by the benchmark runs and read by main once all have finished. Each run overwrites the
// numbers of the one before, so they describe the last run of each side; `failed` is set but never
// cleared, so one failure is enough to change the exit code.
struct Results {
  double engineNs = 0;
  double bareNs = 0;
  double drawCalls = 0;
  double bareDrawCalls = 0;
  double allocations = 0;
  bool failed = false;
};
Results s_results;

// Both sides get their context here, with the same options. The result is null when no context can
// be made, which RunEngine and RunBare turn into false; the caller owns it and must keep it alive
// while it uses GL.
std::unique_ptr<engine::GraphicsContext> MakeContext() {
  engine::GraphicsContextOptions options;
  options.hidden = true;
  options.width = Width;
  options.height = Height;
  return engine::GraphicsContext::Create(options);
}

// The engine's scene: objects with components, drawn by the Renderer.
struct EngineScene {
  engine::World world;
  // Refers to an object made by `world`, so it has to be declared after it: members are
  // initialised in order of declaration.
  engine::Scene& scene = world.CreateScene("Bench");
  engine::UiSystem ui;  // draws the canvases in the overlay step

  EngineScene() {
    engine::Input::SetScreenSize(Width, Height);
    engine::SceneObject& camera = scene.CreateObject("Camera");
    camera.GetTransform().SetPosition(CameraPosition);
    camera.GetTransform().SetLocalEulerAngles(CameraEuler);
    camera.AddComponent<engine::Camera>();
    engine::SceneObject& light = scene.CreateObject("Light");
    // RunBare builds its light direction from the same angles; change both together or the two
    // sides shade differently.
    light.GetTransform().SetLocalEulerAngles({50, -30, 0});
    light.AddComponent<engine::DirectionalLight>();
    auto& settings = scene.CreateObject("Settings").AddComponent<engine::RenderSettings>();
    // The bare loop's counterpart is the third component of u_fog, which it sets to 1.
    settings.fog = true;
    // Consecutive props use different meshes, so any grouping by mesh is left to the renderer,
    // while the bare loop sorts its instances into groups by hand.
    for (const Placement& p : Placements()) {
      engine::SceneObject& object = scene.CreateObject("Prop");
      object.GetTransform().SetPosition(p.position);
      object.GetTransform().SetLocalEulerAngles(p.euler);
      object.GetTransform().SetLocalScale({p.scale, p.scale, p.scale});
      auto& renderer = object.AddComponent<engine::MeshRenderer>();
      renderer.SetMesh(MeshNames[p.mesh]);
      renderer.Materials()[0].color = p.color;
    }
    // The four emitters stand at x = -6, -2, 2 and 6, the same centres the bare loop gives its
    // particle discs.
    for (int e = 0; e < EmitterCount; ++e) {
      engine::SceneObject& object = scene.CreateObject("Sparks");
      object.GetTransform().SetPosition({-6.0f + 4.0f * static_cast<float>(e), 2, 10});
      auto& emitter = object.AddComponent<engine::ParticleEmitter>();
      // With no automatic start and a rate of zero, the single Emit below is the only source of
      // particles. The limit equals that burst, and is set before it.
      emitter.playOnAwake = false;
      emitter.rateOverTime = 0;
      emitter.maxParticles = ParticlesPerEmitter;
      emitter.shape = engine::ParticleShape::Sphere;
      emitter.shapeRadius = 3;
      emitter.startSpeed = {0, 0};
      emitter.startLifetime = {1e6f, 1e6f};  // the frame is drawn, not simulated: they stay
      // The bare loop gives each of its particles a size of 0.3, the middle of this range, so that
      // the two sides cover similar areas.
      emitter.startSize = {0.2f, 0.4f};
      emitter.startColor = Color{1, 0.7f, 0.2f, 0.8f};
      emitter.Emit(ParticlesPerEmitter);
    }
    // The interface: panels first, then their texts, in creation order on one canvas.
    engine::SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    for (int i = 0; i < PanelCount; ++i)
      PlaceWidget(canvas, PanelRect(i))
          .Owner()
          .AddComponent<engine::UiImage>()
          .SetColor(Color{0.1f, 0.1f, 0.2f, 0.6f});
    for (int i = 0; i < TextCount; ++i) {
      auto& text = PlaceWidget(canvas, TextRect(i)).Owner().AddComponent<engine::Text>();
      text.SetText(TextOf(i));
      text.SetFontSize(64);  // 32 pixels on this screen
      text.SetAlignment(engine::TextAlignment::MiddleLeft);
    }
  }
};

// Runs `use(frame)` with a frame function of the engine's side; false without a GL context.
template <typename Use>
bool RunEngine(Use&& use) {
  // The order of these locals matters: they are destroyed in reverse, so the scene and then the
  // renderer go while the GL context still exists.
  auto context = MakeContext();
  if (context == nullptr) return false;
  engine::Renderer renderer(*context);
  EngineScene scene;
  // Finishing inside the frame function charges the GPU's work to the frame that caused it, in the
  // warm-up as well as in the timed runs.
  auto frame = [&] {
    renderer.RenderFrame(scene.world);
    glFinish();
  };
  for (int i = 0; i < 10; ++i) frame();  // warm: buffers, glyphs, targets, shader variants
  use(frame);
  // Read while the renderer still exists, after the caller's frames have run.
  s_results.drawCalls = renderer.DrawCalls();
  return true;
}

// ---- the bare loop ---------------------------------------------------------------------------

const char* const MeshVs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_normal; out vec2 v_uv; out vec4 v_color; out vec3 v_world;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  mat3 m = mat3(model);
  v_normal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal;
  v_uv = a_uv; v_color = a_color; v_world = world.xyz;
  gl_Position = u_viewProj * world;
})";
// The vertex shader builds the normal from cross products of the model matrix's columns, which
// scales it: at scale 0.9 its length is 0.81, hence the normalize. u_lightDir is the way the light
// travels, so it is negated for the dot product. u_fog holds start, end and an on switch: with 30
// and 120, a point 75 away keeps (120 - 75) / 90 = half of its own colour. The lower bound on the
// divisor covers a start equal to the end.
const char* const MeshFs = R"(#version 330 core
in vec3 v_normal; in vec2 v_uv; in vec4 v_color; in vec3 v_world;
uniform vec3 u_lightDir; uniform vec3 u_lightColor; uniform vec3 u_ambient; uniform vec3 u_cameraPos;
uniform vec3 u_fog; uniform vec3 u_fogColor; uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  vec4 base = v_color * texture(u_texture, v_uv);
  vec3 lit = base.rgb * (u_ambient + u_lightColor * max(dot(n, -u_lightDir), 0.0));
  if (u_fog.z > 0.5) {
    float keep = clamp((u_fog.y - length(v_world - u_cameraPos)) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
    lit = mix(u_fogColor, lit, keep);
  }
  o_color = vec4(lit, base.a);
})";
const char* const ParticleVs = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj; uniform vec3 u_right; uniform vec3 u_up;
out vec2 v_corner; out vec4 v_color;
void main() {
  v_corner = a_corner; v_color = a_color;
  gl_Position = u_viewProj * vec4(a_centerSize.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_centerSize.w, 1.0);
})";
// Makes a round, soft-edged spot out of the square. The doubled distance is 1 at the middle of an
// edge and about 1.41 in a corner; alpha fades between 0.7 and 1, and whatever lies beyond is
// discarded.
const char* const ParticleFs = R"(#version 330 core
in vec2 v_corner; in vec4 v_color; out vec4 o_color;
void main() {
  float alpha = v_color.a * (1.0 - smoothstep(0.7, 1.0, length(v_corner) * 2.0));
  if (alpha <= 0.0) discard;
  o_color = vec4(v_color.rgb, alpha);
})";
// Positions are already screen pixels, so one matrix serves the whole interface and there is no
// per-widget transform.
const char* const UiVs = R"(#version 330 core
layout(location = 0) in vec2 a_position; layout(location = 1) in vec2 a_uv; layout(location = 2) in vec4 a_color;
uniform mat4 u_matrix; out vec2 v_uv; out vec4 v_color;
void main() { v_uv = a_uv; v_color = a_color; gl_Position = u_matrix * vec4(a_position, 0.0, 1.0); })";
// Panels and glyphs share this shader: a white texel leaves the vertex colour unchanged, and the
// atlas shapes it into a glyph.
const char* const UiFs = R"(#version 330 core
in vec2 v_uv; in vec4 v_color; uniform sampler2D u_texture; out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); })";

// Attribute locations are fixed in the shader sources, so nothing has to be bound before linking.
// Deleting the shaders while they are attached only marks them: GL keeps them until the program
// itself goes.
GLuint Program(const char* vs, const char* fs) {
  auto stage = [](GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  };
  const GLuint program = glCreateProgram();
  const GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  glDeleteShader(v);
  glDeleteShader(f);
  return program;
}

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the attribute "pointer" as a byte offset into
// that buffer; this makes the cast in one place.
const void* At(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Eight floats, 32 bytes without padding. The interface's attribute pointers hard-code that stride
// and the offsets 0, 8 and 16, so a change of fields must be repeated there.
struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

// Runs `use(frame)` with a frame function of the bare loop drawing with `samples` (0: none); false
// without a GL context.
template <typename Use>
bool RunBare(int samples, Use&& use) {
  // Declared first so that the context outlives everything below that uses it.
  auto context = MakeContext();
  if (context == nullptr) return false;
  const std::vector<Placement> placements = Placements();
  // Orientations are kept as quaternions, as a program that moves its props would keep them (and
  // as the engine's transforms do); turning Euler angles into one is not part of drawing a frame.
  std::vector<engine::Quat> rotations;
  // Runs parallel to `placements`: the same index finds a prop's position and its rotation.
  for (const Placement& p : placements) rotations.push_back(engine::Quat::FromEuler(p.euler));
  const GLuint meshProgram = Program(MeshVs, MeshFs);
  const GLuint particleProgram = Program(ParticleVs, ParticleFs);
  const GLuint uiProgram = Program(UiVs, UiFs);

  // Meshes: one vertex and index buffer each, instanced from one instance buffer.
  GLuint vaos[4], vbos[4], ibos[4];
  GLsizei indexCounts[4];
  glGenVertexArrays(4, vaos);
  glGenBuffers(4, vbos);
  glGenBuffers(4, ibos);
  GLuint instanceBuffer = 0;
  glGenBuffers(1, &instanceBuffer);
  for (int m = 0; m < 4; ++m) {
    const engine::Mesh& mesh = *engine::Mesh::Builtin(MeshNames[m]);
    indexCounts[m] = static_cast<GLsizei>(mesh.Indices().size());
    // Bound before the buffers because the vertex array records the index buffer binding and the
    // attribute pointers made while it is bound; a frame then only has to bind the vertex array.
    glBindVertexArray(vaos[m]);
    glBindBuffer(GL_ARRAY_BUFFER, vbos[m]);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(engine::MeshVertex)),
                 mesh.Vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibos[m]);
    // Four bytes per index, which the GL_UNSIGNED_INT in the draw call has to match.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * 4),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(engine::MeshVertex));
    glEnableVertexAttribArray(0);
    // Position at byte 0, normal at 12, texture coordinate at 24: these offsets follow
    // MeshVertex's layout and must change with it.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, At(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, At(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, At(24));
    // The model matrix's four columns and the colour advance once per instance. Their pointers are
    // missing here because each frame sets them, at an offset that depends on the mesh.
    for (GLuint a = 3; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  // Particles: a quad and per-particle centre, size and colour.
  std::vector<float> particles;
  for (int e = 0; e < EmitterCount; ++e)
    for (int i = 0; i < ParticlesPerEmitter; ++i) {
      // Places the particles on a spiral that is the same on every run. The square root spreads
      // them evenly over the disc's area instead of crowding the middle: particle 125 of 500 sits
      // at 3 * sqrt(0.25) = 1.5. Each entry is eight floats: centre, size, then colour.
      const float a = static_cast<float>(i) * 2.399f;
      const float r = 3.0f * std::sqrt(static_cast<float>(i) / ParticlesPerEmitter);
      particles.insert(particles.end(),
                       {-6.0f + 4.0f * static_cast<float>(e) + r * std::cos(a), 2 + r * std::sin(a) * 0.5f,
                        10 + r * std::sin(a), 0.3f, 1, 0.7f, 0.2f, 0.8f});
    }
  GLuint particleVao = 0, particleQuad = 0, particleBuffer = 0;
  glGenVertexArrays(1, &particleVao);
  glGenBuffers(1, &particleQuad);
  glGenBuffers(1, &particleBuffer);
  glBindVertexArray(particleVao);
  // Triangle strip order: bottom left, bottom right, top left, top right.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // An attribute pointer captures the buffer bound at that moment, so the instance buffer has to
  // replace the quad's before the next two are set.
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, At(0));
  // One centre, size and colour per particle; attribute 0 keeps the default divisor and still
  // advances per corner.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, At(16));
  glVertexAttribDivisor(2, 1);

  // Interface: panels on a white texel, text quads laid out once from the font's glyphs.
  engine::Font* font = engine::Font::Default();
  std::vector<UiVertex> ui;
  // Appends two triangles, six vertices, with no index buffer. y0 is the top edge, since pixel y
  // grows downwards.
  auto quad = [&ui](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
    const UiVertex q[6] = {{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, {x1, y0, u1, v0, c.r, c.g, c.b, c.a},
                           {x1, y1, u1, v1, c.r, c.g, c.b, c.a}, {x0, y0, u0, v0, c.r, c.g, c.b, c.a},
                           {x1, y1, u1, v1, c.r, c.g, c.b, c.a}, {x0, y1, u0, v1, c.r, c.g, c.b, c.a}};
    ui.insert(ui.end(), q, q + 6);
  };
  for (int i = 0; i < PanelCount; ++i) {
    const engine::Rect r = PanelRect(i);
    quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, Color{0.1f, 0.1f, 0.2f, 0.6f});
  }
  // Taken between the two loops, because it marks where the texts begin: 40 panels * 6 = 240
  // vertices.
  const auto panelVertices = static_cast<GLsizei>(ui.size());
  for (int i = 0; font != nullptr && i < TextCount; ++i) {
    const engine::Rect r = TextRect(i);
    const std::string text = TextOf(i);
    float pen = r.x;
    // Centres the line in the rectangle's height, then steps down by the ascent, since glyphs are
    // placed from the baseline.
    const float baseline = r.y + (r.height - font->LineHeight(32)) * 0.5f + font->Ascent(32);
    std::size_t pos = 0;
    while (pos < text.size()) {
      const engine::Glyph* g = font->GetGlyph(engine::Font::NextCodepoint(text, pos), 32);
      // NextCodepoint has already moved `pos` on, so skipping a missing glyph cannot stall the
      // loop.
      if (g == nullptr) continue;
      const float x0 = pen + g->bearingX, y0 = baseline - g->bearingY;
      // A glyph without a bitmap, such as a space, adds no quad but still moves the pen.
      if (g->width > 0)
        quad(x0, y0, x0 + static_cast<float>(g->width), y0 + static_cast<float>(g->height), g->uv0.x,
             g->uv0.y, g->uv1.x, g->uv1.y, Color::White());
      // The pen starts on a whole pixel (20 or 280), and rounding each advance keeps it there, so
      // that fractions do not build up along the line.
      pen += std::round(g->advance);
    }
  }
  const auto textVertices = static_cast<GLsizei>(ui.size()) - panelVertices;
  GLuint uiVao = 0, uiBuffer = 0;
  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiBuffer);
  glBindVertexArray(uiVao);
  // The buffer has no storage yet. The pointers refer to the buffer object, so they stay valid
  // when a frame uploads the data.
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, At(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, At(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, At(16));
  glBindVertexArray(0);
  const GLuint whiteTexture = engine::Texture::White().GlName();
  // Asked for after the layout above has requested its glyphs.
  const GLuint atlasTexture = font != nullptr ? font->Atlas().GlName() : whiteTexture;

  // Targets: the scene, the screen copy.
  GLuint fbos[2], sceneColor, sceneDepth, screenColor;
  glGenFramebuffers(2, fbos);
  glGenRenderbuffers(1, &sceneColor);
  glGenRenderbuffers(1, &sceneDepth);
  glGenTextures(1, &screenColor);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
  // A sample count of 0 gives ordinary single-sampled storage, so one path covers both qualities.
  // Colour and depth must use the same count or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, Width, Height);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, Width, Height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbos[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  glBindTexture(GL_TEXTURE_2D, screenColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbos[1]);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenColor, 0);
  // With multisampling the samples are resolved at full size first, as a game frame does.
  GLuint resolveFbo = 0, resolveColor = 0;
  if (samples > 0) {
    glGenFramebuffers(1, &resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // An offscreen context may come without a default framebuffer. This checks the one bound just
  // above, once; a frame leaves out its last copy if there is none.
  const bool hasDefault = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  const engine::Quat cameraRotation = engine::Quat::FromEuler(CameraEuler);
  const Vec3 eye = CameraPosition;
  // The camera does not move, so its matrix and axes are worked out once, outside the frame. 60 is
  // the field of view in degrees; 0.3 and 1000 are the near and far planes.
  const engine::Mat4 viewProj =
      engine::Mat4::Perspective(60, static_cast<float>(Width) / Height, 0.3f, 1000.0f) *
      engine::Mat4::LookFrom(eye, cameraRotation);
  const Vec3 right = cameraRotation * Vec3::Right(), up = cameraRotation * Vec3::Up();
  // The same angles as the light in EngineScene.
  const Vec3 lightDir = engine::Quat::FromEuler({50, -30, 0}) * Vec3::Forward();
  const engine::Mat4 ortho = engine::Mat4::PixelOrtho(Width, Height);
  // Twenty floats per instance: sixteen for the matrix, four for the colour. It is sized once, so
  // filling it allocates nothing within a frame.
  std::vector<float> instances(static_cast<std::size_t>(MeshCount) * 20);
  int drawCalls = 0;

  auto frame = [&] {
    // Reset each frame, so the value left at the end is one frame's count: 4 mesh draws + 1 for
    // particles + 2 for the interface = 7.
    drawCalls = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbos[0]);
    glViewport(0, 0, Width, Height);
    // Set again each frame because the particle and interface steps of the previous one turned
    // both off.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glClearColor(0.19f, 0.30f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Instances grouped by mesh: the placements cycle through the four meshes.
    std::size_t at = 0;
    // Mesh 1 takes props 1, 5, 9 and so on, 125 in all, which puts each mesh's instances side by
    // side in the buffer. The draw loop below relies on this order.
    for (int m = 0; m < 4; ++m)
      for (int i = m; i < MeshCount; i += 4) {
        const Placement& p = placements[static_cast<std::size_t>(i)];
        const engine::Mat4 model = engine::Mat4::TRS(p.position, rotations[static_cast<std::size_t>(i)],
                                                     {p.scale, p.scale, p.scale});
        // The sixteen floats are copied as they stand and read back as a_model0 to a_model3, one
        // matrix column each, so the matrix has to be stored by columns.
        std::copy(model.m, model.m + 16, instances.begin() + static_cast<std::ptrdiff_t>(at));
        instances[at + 16] = p.color.r, instances[at + 17] = p.color.g, instances[at + 18] = p.color.b,
                       instances[at + 19] = p.color.a;
        at += 20;
      }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Specifies the whole store again, which lets the driver hand out new memory instead of
    // waiting for draws that may still read the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * 4), instances.data(),
                 GL_STREAM_DRAW);
    glUseProgram(meshProgram);
    // Locations are looked up by name each frame. A name the linked program does not use gives -1,
    // and GL ignores a write to that.
    glUniformMatrix4fv(glGetUniformLocation(meshProgram, "u_viewProj"), 1, GL_FALSE, viewProj.m);
    glUniform3f(glGetUniformLocation(meshProgram, "u_lightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(glGetUniformLocation(meshProgram, "u_lightColor"), 1, 1, 1);
    glUniform3f(glGetUniformLocation(meshProgram, "u_ambient"), 0.35f, 0.35f, 0.4f);
    glUniform3f(glGetUniformLocation(meshProgram, "u_cameraPos"), eye.x, eye.y, eye.z);
    glUniform3f(glGetUniformLocation(meshProgram, "u_fog"), 30, 120, 1);
    glUniform3f(glGetUniformLocation(meshProgram, "u_fogColor"), 0.5f, 0.5f, 0.5f);
    // The samplers are never set: they start at 0, and texture unit 0 is active by default, so
    // binding here is enough.
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    for (int m = 0; m < 4; ++m) {
      glBindVertexArray(vaos[m]);
      // The array buffer binding is not part of the vertex array, yet the pointers set next
      // capture it, so the instance buffer must be the one bound.
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      // Byte offset of this mesh's first instance: for mesh 2 it is 2 * 125 * 80 = 20,000. The
      // draw call takes no first instance, so the pointers are moved instead.
      const std::size_t base = static_cast<std::size_t>(m) * (MeshCount / 4) * 80;
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, 80, At(base + c * 16));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, 80, At(base + 64));
      glDrawElementsInstanced(GL_TRIANGLES, indexCounts[m], GL_UNSIGNED_INT, nullptr, MeshCount / 4);
      ++drawCalls;
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * 4), particles.data(),
                 GL_STREAM_DRAW);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram, "u_viewProj"), 1, GL_FALSE, viewProj.m);
    glUniform3f(glGetUniformLocation(particleProgram, "u_right"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(particleProgram, "u_up"), up.x, up.y, up.z);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are still tested against the props' depth but write none, so they do not cut holes
    // in each other where they overlap.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    // All four emitters go in one draw: a four-corner strip repeated 2,000 times.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, EmitterCount * ParticlesPerEmitter);
    ++drawCalls;
    // Must be back on before the next frame's clear: the mask applies to glClear too, and the old
    // depth would otherwise remain.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    // The copy to the screen target reads from the scene directly, or from the resolved image when
    // there are samples to resolve.
    GLuint source = fbos[0];
    if (samples > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[0]);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
      glBlitFramebuffer(0, 0, Width, Height, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      source = resolveFbo;
    }
    // Done at both qualities, so multisampling costs one blit more rather than a different one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[1]);
    glBlitFramebuffer(0, 0, Width, Height, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbos[1]);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.size() * sizeof(UiVertex)), ui.data(),
                 GL_STREAM_DRAW);
    glUseProgram(uiProgram);
    glUniformMatrix4fv(glGetUniformLocation(uiProgram, "u_matrix"), 1, GL_FALSE, ortho.m);
    // Blending is still on from the particles; only the factors change. The separate alpha factors
    // keep an opaque pixel opaque: a panel of alpha 0.6 gives 0.6 + 1 * 0.4 = 1, where the
    // particles' factors would give 0.36 + 0.4 = 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    // The interface's one buffer is drawn in two ranges, split where the texture changes: panels
    // first, then texts from `panelVertices` on.
    glDrawArrays(GL_TRIANGLES, 0, panelVertices);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glDrawArrays(GL_TRIANGLES, panelVertices, textVertices);
    drawCalls += 2;
    // Left on, this would blend the next frame's props.
    glDisable(GL_BLEND);
    if (hasDefault) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[1]);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, Width, Height, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  };

  // Ends in glFinish like the engine's frame function, so both sides are timed to the same point.
  auto timed = [&] {
    frame();
    glFinish();
  };
  // The same ten warm-up frames as RunEngine, so neither side pays for first use while it is
  // measured.
  for (int i = 0; i < 10; ++i) timed();
  use(timed);
  s_results.bareDrawCalls = drawCalls;
  return true;
}

// Wall time per frame, with the allocations of the timed frames.
template <typename Frame>
void Time(benchmark::State& state, Frame& frame, double& nanoseconds, double* ownAllocations) {
  // Counting starts just before the clock, after the warm-up that RunEngine or RunBare has done,
  // so set-up allocations are left out.
  testsupport::AllocationScope allocations;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Read after the loop, when the library's iteration count is final; all the per-frame figures
  // divide by it.
  const auto frames = static_cast<double>(state.iterations());
  nanoseconds =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / frames;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations.Count()) / frames;
  state.counters["own_allocs_per_frame"] = static_cast<double>(allocations.OwnCount()) / frames;
  // The bare side passes null, so only the engine's figure reaches main's summary.
  if (ownAllocations != nullptr) *ownAllocations = static_cast<double>(allocations.OwnCount()) / frames;
}

void EngineFrame(benchmark::State& state) {
  // Set before RunEngine creates the renderer and its targets, so the warm-up already runs at the
  // quality that is measured.
  engine::Quality::SetQualityLevel(static_cast<int>(state.range(0)), true);
  // The lambda takes `auto&` because the frame function is a closure whose type has no name.
  // Without a context it is never called, and the run is reported as skipped.
  if (!RunEngine([&](auto& frame) { Time(state, frame, s_results.engineNs, &s_results.allocations); })) {
    state.SkipWithError("no GL context");
    s_results.failed = true;
  }
}

void BareFrame(benchmark::State& state) {
  // Of the quality level only the sample count matters here: the bare loop draws at full
  // resolution whatever the level.
  const int samples = engine::Quality::Levels()[static_cast<std::size_t>(state.range(0))].msaaSamples;
  if (!RunBare(samples, [&](auto& frame) { Time(state, frame, s_results.bareNs, nullptr); })) {
    state.SkipWithError("no GL context");
    s_results.failed = true;
  }
}

// Quality 3 (full resolution, no multisampling) and the game's default 5 (4x multisampling).
BENCHMARK(EngineFrame)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BareFrame)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Registered last with its partner, so in an unfiltered run the summary's figures are those of
// quality 5.
BENCHMARK(EngineFrame)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BareFrame)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One side for bench/compare: warm, then exactly the asked number of frames.
int RunRequest(const benchcompare::Request& request) {
  // The case name is the quality level, and an empty one means 5. The check below has to come
  // before the level is used as an index into Levels().
  const int quality = request.caseName.empty() ? 5 : std::atoi(request.caseName.c_str());
  if (quality < 0 || quality >= static_cast<int>(engine::Quality::Levels().size())) {
    std::fprintf(stderr, "RenderBench: no quality level %d\n", quality);
    return 2;
  }
  engine::Quality::SetQualityLevel(quality, true);
  // Called by RunEngine or RunBare after their warm-up, so the measurement begins with the first
  // requested frame and is reported before the context goes.
  const auto run = [&](auto& frame) {
    benchcompare::Measure measure;
    for (int i = 0; i < request.steps; ++i) frame();
    benchcompare::Report(request, measure);
  };
  bool ran = false;
  if (request.side == "engine") {
    ran = RunEngine(run);
  } else if (request.side == "bare") {
    ran = RunBare(engine::Quality::Levels()[static_cast<std::size_t>(quality)].msaaSamples, run);
  } else {
    std::fprintf(stderr, "RenderBench: no side \"%s\" (engine or bare)\n", request.side.c_str());
    // Exit codes: 2 for a request that names no known level or side, 1 when there is no GL
    // context, 0 once the frames have run.
    return 2;
  }
  if (!ran) std::fprintf(stderr, "RenderBench: no GL context\n");
  return ran ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a value already in the environment, so another video driver can be chosen
  // from outside. It has to be set before the first context is made.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The driver allocates large blocks every frame; left to itself, glibc moves its threshold for
  // serving them from fresh mappings as it goes, and which side of it a run falls on decides
  // the wall time more than our code does. Pinned, both sides pay the same for them.
  mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
  // Up to 1 GB of freed memory at the top of the heap stays with the process, instead of going
  // back to the system and being faulted in again in the next frame.
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  // A request from bench/compare is served and ends the program here, before Google Benchmark sees
  // the arguments.
  if (const auto request = benchcompare::ParseRequest(argc, argv)) return RunRequest(*request);
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over is a mistake in the command
  // line.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A missing context on either side fails the whole program, and the summary is not printed.
  if (s_results.failed) return 1;
  std::printf(
      "wall ratios are noisy; bench/compare render counts the instructions of our own code per frame\n");
  std::printf(
      "draw calls: renderer %.0f, bare %.0f; our own heap allocations per warm frame: %.2f (target 0)\n",
      s_results.drawCalls, s_results.bareDrawCalls, s_results.allocations);
  return 0;
}
