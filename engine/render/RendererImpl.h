#pragma once

// Private to the render module: the GL side of the renderer.

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Mat4.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"

namespace engine {

class Material;
class Mesh;
class MeshRenderer;
class Texture;
class Camera;

struct MeshGpu {
  unsigned vbo = 0;
  unsigned ibo = 0;
  unsigned instancedVao = 0;  // per-instance matrix and colour from the instance buffer
  unsigned immediateVao = 0;  // the same attributes as constants (DrawMeshNow)
  int indexCount = 0;
};

// Per-instance data of a mesh draw: the model matrix's columns and the colour.
struct MeshInstance {
  float model[16];
  float color[4];
};

// One mesh renderer to draw this frame, sorted into batches by mesh and texture.
struct MeshDraw {
  std::uint64_t meshId;  // the mesh's Id(), kept here so that sorting reads no mesh
  const Mesh* mesh;
  const Texture* texture;
  std::uint32_t instance;        // its place in the frame's unsorted list
  const MeshRenderer* renderer;  // compared only: a kept draw's renderer may be gone since
  std::uint64_t stamp;           // the instance data in its batch slot (MeshDrawCache::instanceStamp)
};

// The uniforms of the lit mesh program.
struct MeshProgram {
  unsigned program = 0;
  int viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1, fog = -1, fogColor = -1,
      texture = -1;
};

struct Renderer::Impl {
  explicit Impl(Renderer& owner);
  ~Impl();

  void EnsureTargets(int screenWidth, int screenHeight, int targetWidth, int targetHeight, int samples);
  MeshGpu& GpuFor(const Mesh& mesh);
  void DrawMeshes(RenderStats& stats);
  // Sorts this frame's `draws` by mesh, then texture, so that each batch is one run, and fills
  // every batch slot; they become the kept draws.
  void Rebatch();
  void DrawParticles(RenderStats& stats, Vec3 cameraRight, Vec3 cameraUp);
  void DrawLabels(RenderStats& stats, Vec3 cameraRight, Vec3 cameraUp);
  void PostRender(Camera& camera);
  bool SetImmediateMaterial(const Material& material);
  void DrawMeshNow(const Mesh& mesh, Vec3 position, Quat rotation);
  void SetLighting(const Camera& camera);

  Renderer& owner;
  unsigned generation = 0;
  bool ready = false;  // programs built

  MeshProgram mesh;
  unsigned particleProgram = 0;
  int particleViewProj = -1, particleRight = -1, particleUp = -1;
  unsigned worldTextProgram = 0;
  int worldTextViewProj = -1, worldTextTexture = -1;

  unsigned instanceBuffer = 0;
  std::size_t instanceCapacity = 0;  // bytes
  unsigned particleVao = 0, particleQuad = 0, particleBuffer = 0;
  std::size_t particleCapacity = 0;
  unsigned worldTextVao = 0, worldTextBuffer = 0;
  std::size_t worldTextCapacity = 0;

  // Render targets: the 3D scene (multisampled when asked), its resolve, the screen copy.
  unsigned sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  unsigned resolveFbo = 0, resolveColor = 0;
  unsigned screenFbo = 0, screenColor = 0;
  int screenWidth = 0, screenHeight = 0, targetWidth = 0, targetHeight = 0, targetSamples = -1;
  int maxSamples = 0;
  bool defaultFramebuffer = false;  // the window has a framebuffer to show the frame on

  std::unordered_map<std::uint64_t, MeshGpu> meshes;
  // The kept draws, in the order the renderers were found when they were last sorted, and
  // sorted: a frame that finds the same renderers with the same meshes and textures in the same
  // order reuses the batches and writes only the instances that changed.
  std::vector<MeshDraw> kept;
  std::vector<MeshDraw> sorted;
  std::vector<std::uint32_t> slotOf;  // per kept draw, its batch slot
  std::vector<MeshInstance> batched;  // in batch order, as uploaded
  bool instancesUploaded = false;     // the instance buffer holds `batched`
  std::vector<MeshDraw> draws;        // a frame's draws when they differ from the kept ones
  std::vector<WorldVertex> worldText;

  Mat4 viewProj;
  Mat4 culledViewProj;          // the view the culling answers were last worked out for
  std::uint64_t viewStamp = 0;  // a process-unique number for that view
  bool inCamera = false;        // a camera's rendering is under way: immediate draws are allowed
  bool immediateReady = false;
  float immediateColor[4] = {1, 1, 1, 1};
  bool warnedImmediate = false;
  std::set<unsigned> reportedErrors;  // GL errors logged already
  RenderStats* stats = nullptr;

  Draw2D overlay;
};

}  // namespace engine
