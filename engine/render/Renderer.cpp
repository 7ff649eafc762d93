/*
 * Draws a frame with OpenGL. RenderFrame sizes the targets, draws the main camera's meshes, labels
 * and particles into an offscreen scene target, lets post-render listeners add immediate draws,
 * then resolves and stretches the result to a screen-sized copy, paints the 2D overlay on it and
 * copies it to the window. Meshes go out as instanced runs, and stamps kept with each renderer let
 * an unchanged scene skip matrix building, culling tests, sorting and upload. The GL objects
 * belong to one context, which must be current whenever Impl is built, used or destroyed.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostRenderListener.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/RendererShaders.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/ParticleEmitter.h"

namespace engine {

namespace {
// Each constructor sets this, so the newest renderer wins; it is cleared only when that same
// renderer is destroyed.
Renderer* s_current = nullptr;

constexpr GLsizei MeshStride = sizeof(MeshVertex);
constexpr GLsizei InstanceStride = sizeof(MeshInstance);

void StoreMatrix(const Mat4& m, float (&out)[16]) {
  // The parameter is a reference to the array, so sizeof gives all 16 floats and not the size of a
  // pointer.
  std::memcpy(out, m.m, sizeof out);
}

// Stamps for kept draw state (instance data, bounds, views): process-wide, so that no two
// things kept by any renderer ever share one. Main thread only, as rendering is. 0 is never
// handed out: it stands for "nothing yet".
std::uint64_t s_lastDrawStamp = 0;
std::uint64_t NextDrawStamp() {
  return ++s_lastDrawStamp;
}

// Brings a renderer's kept pose, bounds and colour up to date with its transform chain, mesh and
// material; the matrix is rebuilt only when the transform or one above it changed.
void Refresh(MeshDrawCache& cache, const Transform& t, const Mesh& m, const Color& color) {
  const std::uint64_t chain = t.ChainVersion();
  // The first call always builds, since valid starts false. The mesh counts as well as the chain,
  // because the radius comes from it.
  if (!cache.valid || chain != cache.chain || &m != cache.mesh) {
    const Vec3 position = t.Position();
    const Vec3 scale = t.LossyScale();
    StoreMatrix(Mat4::TRS(position, t.Rotation(), scale), cache.model);
    cache.center = position;
    // The largest axis scale keeps the sphere around the mesh however it is turned. A radius of
    // 0.5 under scale (2, 1, -3) gives 1.5; the absolute value is needed because a mirrored axis
    // has a negative scale.
    cache.radius =
        m.BoundingRadius() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    cache.valid = true;
    cache.chain = chain;
    cache.mesh = &m;
    cache.boundsStamp = NextDrawStamp();
    // A new pose changes the instance data as well as the bounds, so both stamps move: one makes
    // DrawMeshes copy the instance again, the other makes it repeat the culling test.
    cache.instanceStamp = cache.boundsStamp;
  }
  if (color.r != cache.color[0] || color.g != cache.color[1] || color.b != cache.color[2] ||
      color.a != cache.color[3]) {
    cache.color[0] = color.r;
    cache.color[1] = color.g;
    cache.color[2] = color.b;
    cache.color[3] = color.a;
    // Colour has no part in the bounds, so only the instance stamp moves and the culling answer
    // stays valid.
    cache.instanceStamp = NextDrawStamp();
  }
}

void CopyInstance(const MeshDrawCache& cache, MeshInstance& out) {
  std::memcpy(out.model, cache.model, sizeof out.model);
  std::memcpy(out.color, cache.color, sizeof out.color);
}

// Fills a stream buffer with `bytes`, orphaning the old storage so the driver need not wait for
// draws still reading it; the storage only grows.
void Stream(GLenum target, unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(target, buffer);
  // At least doubling keeps reallocation rare. From a capacity of 100, a need of 120 gives 200 and
  // a need of 500 gives 500. The whole capacity is then requested on each call, even when less is
  // written.
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

// ---------------------------------------------------------------------------------------------

Renderer::Impl::Impl(Renderer& renderer) : owner(renderer) {
  // Remembered so the destructor can tell whether the context these objects were made in is still
  // the one of this generation.
  generation = GraphicsContext::Generation();
  mesh.program = gl::MakeProgram("meshes", shaders::MeshVertex, shaders::MeshFragment);
  particleProgram = gl::MakeProgram("particles", shaders::ParticleVertex, shaders::ParticleFragment);
  worldTextProgram = gl::MakeProgram("world text", shaders::WorldTextVertex, shaders::WorldTextFragment);
  // All three programs must build: with one missing, RenderFrame draws nothing and
  // SetImmediateMaterial refuses.
  ready = mesh.program != 0 && particleProgram != 0 && worldTextProgram != 0;
  if (mesh.program != 0) {
    const GLuint p = mesh.program;
    mesh.viewProj = glGetUniformLocation(p, "u_viewProj");
    mesh.lightDir = glGetUniformLocation(p, "u_lightDir");
    mesh.lightColor = glGetUniformLocation(p, "u_lightColor");
    mesh.ambient = glGetUniformLocation(p, "u_ambient");
    mesh.cameraPos = glGetUniformLocation(p, "u_cameraPos");
    mesh.fog = glGetUniformLocation(p, "u_fog");
    mesh.fogColor = glGetUniformLocation(p, "u_fogColor");
    mesh.texture = glGetUniformLocation(p, "u_texture");
  }
  if (particleProgram != 0) {
    particleViewProj = glGetUniformLocation(particleProgram, "u_viewProj");
    particleRight = glGetUniformLocation(particleProgram, "u_right");
    particleUp = glGetUniformLocation(particleProgram, "u_up");
  }
  if (worldTextProgram != 0) {
    worldTextViewProj = glGetUniformLocation(worldTextProgram, "u_viewProj");
    worldTextTexture = glGetUniformLocation(worldTextProgram, "u_texture");
  }
  glGenBuffers(1, &instanceBuffer);

  // Particles: one quad, instanced per particle (centre and size, colour).
  glGenVertexArrays(1, &particleVao);
  glGenBuffers(1, &particleQuad);
  glGenBuffers(1, &particleBuffer);
  glBindVertexArray(particleVao);
  // Four corners in triangle strip order, one unit wide around the centre. Attribute 0 keeps the
  // default divisor of 0, so it steps per corner, while attributes 1 and 2 step once per particle.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
  glEnableVertexAttribArray(1);
  // The emitters' particles go up as they are kept: position and size, then colour.
  static_assert(std::is_trivially_copyable_v<Particle> && offsetof(Particle, size) == 3 * sizeof(float) &&
                    offsetof(Particle, color) == 4 * sizeof(float) && sizeof(Color) == 4 * sizeof(float),
                "a particle starts with its centre, size and colour as the particle program reads them");
  constexpr auto ParticleStride = static_cast<GLsizei>(sizeof(Particle));
  // Four floats read from the position's offset take in the three coordinates and the size right
  // after them. That is why the layout is asserted at compile time: moving a field of Particle
  // would feed the shader other data.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ParticleStride,
                        gl::BufferOffset(offsetof(Particle, position)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ParticleStride,
                        gl::BufferOffset(offsetof(Particle, color)));
  glVertexAttribDivisor(2, 1);

  glGenVertexArrays(1, &worldTextVao);
  glGenBuffers(1, &worldTextBuffer);
  glBindVertexArray(worldTextVao);
  glBindBuffer(GL_ARRAY_BUFFER, worldTextBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                        gl::BufferOffset(offsetof(WorldVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                        gl::BufferOffset(offsetof(WorldVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                        gl::BufferOffset(offsetof(WorldVertex, color)));
  glBindVertexArray(0);

  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A context without a window surface can lack a usable default framebuffer. The answer is kept,
  // and RenderFrame then skips the final copy while the screen copy can still be read back.
  defaultFramebuffer = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  batched.reserve(1024);
  slotOf.reserve(1024);
  draws.reserve(1024);
  kept.reserve(1024);
  sorted.reserve(1024);
}

// Needs the owning context current, which the Renderer destructor arranges. GL ignores the name 0
// in delete calls, so a program that failed to build needs no test here.
Renderer::Impl::~Impl() {
  if (generation != GraphicsContext::Generation()) return;  // the context took its objects with it
  for (auto& [id, gpu] : meshes) {
    glDeleteVertexArrays(1, &gpu.instancedVao);
    glDeleteVertexArrays(1, &gpu.immediateVao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
  }
  const GLuint buffers[] = {instanceBuffer, particleQuad, particleBuffer, worldTextBuffer};
  glDeleteBuffers(4, buffers);
  const GLuint vaos[] = {particleVao, worldTextVao};
  glDeleteVertexArrays(2, vaos);
  glDeleteProgram(mesh.program);
  glDeleteProgram(particleProgram);
  glDeleteProgram(worldTextProgram);
  const GLuint fbos[] = {sceneFbo, resolveFbo, screenFbo};
  glDeleteFramebuffers(3, fbos);
  const GLuint renderbuffers[] = {sceneColor, sceneDepth};
  glDeleteRenderbuffers(2, renderbuffers);
  const GLuint textures[] = {resolveColor, screenColor};
  glDeleteTextures(2, textures);
}

void Renderer::Impl::EnsureTargets(int sw, int sh, int tw, int th, int samples) {
  // Limits the request to what the driver offers and turns 1 into 0, so that targetSamples above 0
  // always means a resolve is needed. Doing this before the comparison matters: a request of 8 on
  // a driver with a limit of 4 would otherwise differ from the kept 4 and rebuild the targets
  // every frame.
  samples = std::min(samples, maxSamples);
  if (samples < 2) samples = 0;
  if (sw == screenWidth && sh == screenHeight && tw == targetWidth && th == targetHeight &&
      samples == targetSamples)
    return;
  // The names are made once; a later change of size or sample count only gives them new storage.
  if (sceneFbo == 0) {
    glGenFramebuffers(1, &sceneFbo);
    glGenFramebuffers(1, &resolveFbo);
    glGenFramebuffers(1, &screenFbo);
    glGenRenderbuffers(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
    glGenTextures(1, &resolveColor);
    glGenTextures(1, &screenColor);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
  // A sample count of 0 gives ordinary single-sample storage, so both cases share this path.
  // Colour and depth must have the same count for the framebuffer to be complete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, tw, th);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, tw, th);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Renderer: the " + std::to_string(tw) + " x " + std::to_string(th) + " scene target with " +
               std::to_string(samples) + " samples is incomplete");
  }

  auto colourTexture = [](GLuint texture, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, which these textures lack; without this
    // setting they would be incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  };
  colourTexture(resolveColor, tw, th);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
  colourTexture(screenColor, sw, sh);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenColor, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Recorded last, for the comparison at the top and for the size getters. This happens after an
  // incomplete target too, so the error is logged once per change of size or samples and not every
  // frame.
  screenWidth = sw;
  screenHeight = sh;
  targetWidth = tw;
  targetHeight = th;
  targetSamples = samples;
}

// Uploads a mesh the first time its id is seen and returns the kept entry afterwards. The upload
// ends with no vertex array bound, so callers must bind theirs after this call, as DrawMeshes and
// DrawMeshNow do.
MeshGpu& Renderer::Impl::GpuFor(const Mesh& m) {
  auto found = meshes.find(m.Id());
  if (found != meshes.end()) return found->second;
  MeshGpu& gpu = meshes[m.Id()];
  gpu.indexCount = static_cast<int>(m.Indices().size());
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.Vertices().size() * sizeof(MeshVertex)),
               m.Vertices().data(), GL_STATIC_DRAW);
  // Two vertex arrays share the same buffers. The instanced one reads attributes 3-7 (four matrix
  // columns and the colour) from the instance buffer; the immediate one leaves them disabled, so
  // GL takes the constant values that DrawMeshNow sets.
  for (GLuint* vao : {&gpu.instancedVao, &gpu.immediateVao}) {
    glGenVertexArrays(1, vao);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    // The index buffer binding is part of the vertex array's state, so it has to be made again for
    // each one.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, MeshStride,
                          gl::BufferOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, MeshStride,
                          gl::BufferOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, MeshStride, gl::BufferOffset(offsetof(MeshVertex, uv)));
    if (vao == &gpu.instancedVao) {
      // Only enabling and divisor are set here. The pointers depend on where a run starts in the
      // instance buffer, so DrawMeshes sets them before each draw.
      for (GLuint a = 3; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    }
  }
  // The immediate vertex array is still bound, and through it the index buffer. Filling the buffer
  // once serves both arrays, since they refer to the same object.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.Indices().size() * sizeof(std::uint32_t)),
               m.Indices().data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return gpu;
}

// Sends the camera, light, ambient and fog values to the mesh program and leaves that program
// bound. viewProj must be set for the camera first.
void Renderer::Impl::SetLighting(const Camera& camera) {
  glUseProgram(mesh.program);
  glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, viewProj.m);
  Vec3 lightDir{0, -1, 0};
  Vec3 lightColor{0, 0, 0};  // no light: ambient only
  if (const DirectionalLight* light = DirectionalLight::Main()) {
    // Intensity is folded into the colour here: a channel of 0.5 at intensity 2 is sent as 1.0.
    lightDir = light->Direction();
    lightColor = Vec3{light->color.r, light->color.g, light->color.b} * light->intensity;
  }
  const RenderSettings* settings = RenderSettings::Active();
  const Color ambient = settings != nullptr ? settings->ambientColor : RenderSettings::DefaultAmbient;
  // True only when settings exist, which is what lets the fog branch below use the pointer without
  // another test.
  const bool fog = settings != nullptr && settings->fog;
  glUniform3f(mesh.lightDir, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(mesh.lightColor, lightColor.x, lightColor.y, lightColor.z);
  glUniform3f(mesh.ambient, ambient.r, ambient.g, ambient.b);
  const Vec3 eye = camera.GetTransform().Position();
  glUniform3f(mesh.cameraPos, eye.x, eye.y, eye.z);
  if (fog) {
    glUniform3f(mesh.fog, settings->fogStart, settings->fogEnd, 1.0f);
    glUniform3f(mesh.fogColor, settings->fogColor.r, settings->fogColor.g, settings->fogColor.b);
  } else {
    // The third component is 1 with fog and 0 without. The fog colour is not sent in this case and
    // keeps its last value.
    glUniform3f(mesh.fog, 0.0f, 0.0f, 0.0f);
  }
  glUniform1i(mesh.texture, 0);
}

// Makes the collected draws the new kept list and lays out the instance batch in sorted order.
// kept stays in list order, for comparison with the next frame, and slotOf leads from there to the
// batch: for draws Sphere, Box, Sphere with the box's id lower, slotOf[1] is 0 and the spheres get
// slots 1 and 2. Each renderer's cache must have been refreshed this frame, since the instances
// are copied from it.
void Renderer::Impl::Rebatch() {
  kept = draws;
  sorted = draws;
  std::sort(sorted.begin(), sorted.end(), [](const MeshDraw& a, const MeshDraw& b) {
    if (a.meshId != b.meshId) return a.meshId < b.meshId;
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // comparison does not promise. The order itself is of no importance; equal textures just have
    // to end up side by side.
    return std::less<const Texture*>{}(a.texture, b.texture);
  });
  const std::size_t count = sorted.size();
  batched.resize(count);
  slotOf.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    slotOf[sorted[i].instance] = static_cast<std::uint32_t>(i);
    CopyInstance(sorted[i].renderer->DrawCache(), batched[i]);
  }
}

void Renderer::Impl::DrawMeshes(RenderStats& frame) {
  // The culling answers kept by the renderers hold while the view does.
  if (viewStamp == 0 ||
      !std::equal(std::begin(viewProj.m), std::end(viewProj.m), std::begin(culledViewProj.m))) {
    // A fresh stamp makes every kept culling answer out of date at once, without touching the
    // caches.
    culledViewProj = viewProj;
    viewStamp = NextDrawStamp();
  }
  // The view's six planes (left, right, bottom, top, near, far) from the combined matrix, each
  // as (a, b, c, d) with a·x + b·y + c·z + d >= 0 inside.
  float planes[6][4];
  const float* m4 = viewProj.m;
  for (int p = 0; p < 6; ++p) {
    const int row = p / 2;
    const float sign = p % 2 == 0 ? 1.0f : -1.0f;
    // Elements lie column by column, so index c * 4 + r is row r of column c. Each plane is the
    // last row plus or minus row 0, 1 or 2: p = 0 gives w + x >= 0 (left), and p = 3 gives w - y
    // >= 0 (top).
    for (int c = 0; c < 4; ++c) planes[p][c] = m4[c * 4 + 3] + sign * m4[c * 4 + row];
    // Dividing by the normal's length turns the plane value into a distance in world units, which
    // the culling test can compare with a radius.
    const float length =
        std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] + planes[p][2] * planes[p][2]);
    if (length > 0)
      for (float& v : planes[p]) v /= length;
  }
  const Texture* white = &Texture::White();
  // While the renderers match the kept draws one for one, only changed instances are written
  // into their batch slots; at the first difference the frame's draws are collected and sorted.
  bool same = true;
  // Until the first upload the GPU buffer holds nothing, so even a matching list has to be sent.
  bool changed = !instancesUploaded;
  std::size_t count = 0;
  draws.clear();
  for (const MeshRenderer* renderer : MeshRenderer::Enabled()) {
    const Mesh* m = renderer->GetMesh();
    // Skipped renderers take no place in the list and are not counted as culled.
    if (m == nullptr || renderer->Materials().empty()) continue;
    const Material& material = renderer->Materials().front();
    MeshDrawCache& cache = renderer->DrawCache();
    Refresh(cache, renderer->GetTransform(), *m, material.color);
    // Either a moved view or moved bounds calls for a new answer; otherwise the kept one is used
    // and the six plane tests are saved.
    if (cache.cullView != viewStamp || cache.cullBounds != cache.boundsStamp) {
      bool outside = false;
      const Vec3 c = cache.center;
      for (const auto& plane : planes) {
        // The sphere is outside once its centre lies more than a radius behind any one plane. With
        // radius 0.5, a distance of -0.7 drops it and -0.3 keeps it. Near a corner of the view a
        // sphere may be kept though nothing of it shows, which costs a draw but loses no mesh.
        outside = outside || plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] < -cache.radius;
      }
      cache.visible = !outside;
      cache.cullView = viewStamp;
      cache.cullBounds = cache.boundsStamp;
    }
    // Culled renderers are left out of the list, so one that enters or leaves the view breaks the
    // match with kept and causes a new sort.
    if (!cache.visible) {
      ++frame.culled;
      continue;
    }
    const Texture* texture = material.texture.empty() ? white : material.GetTexture();
    if (texture == nullptr) texture = white;  // a missing file draws untextured
    if (same) {
      // Mesh and texture decide the sort order, so a change in either needs a new batch. A changed
      // pose or colour does not: it is rewritten in the slot the instance already has.
      if (count < kept.size() && kept[count].renderer == renderer && kept[count].mesh == m &&
          kept[count].texture == texture) {
        MeshDraw& draw = kept[count];
        if (draw.stamp != cache.instanceStamp) {
          CopyInstance(cache, batched[slotOf[count]]);
          draw.stamp = cache.instanceStamp;
          changed = true;
        }
        ++count;
        continue;
      }
      same = false;
      // Everything before this point matched, so those draws are taken over from kept and
      // collecting goes on from here. If kept is A, B, C and this frame has A, C, then A is copied
      // and C is the first one pushed.
      draws.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));
    }
    draws.push_back({m->Id(), m, texture, static_cast<std::uint32_t>(count), renderer, cache.instanceStamp});
    ++count;
  }
  // Catches the list that only got shorter: all of this frame's draws matched, but kept has more
  // at its end. A longer list was already noticed inside the loop.
  if (same && count != kept.size()) {
    same = false;
    draws.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (!same) {
    Rebatch();
    changed = true;
  }
  frame.meshRenderers = static_cast<int>(count);
  if (count == 0) return;
  // Unchanged instances are in the buffer already: nothing else writes it.
  if (changed) {
    // The whole batch is sent even for one changed instance, because Stream discards the old
    // contents.
    Stream(GL_ARRAY_BUFFER, instanceBuffer, instanceCapacity, batched.data(), count * sizeof(MeshInstance));
    instancesUploaded = true;
  }

  glActiveTexture(GL_TEXTURE0);
  std::size_t first = 0;
  while (first < count) {
    std::size_t last = first + 1;
    // Sorting put equal meshes and textures next to each other, so each run becomes one instanced
    // call: five boxes and two spheres, all white, take two draws.
    while (last < count && sorted[last].mesh == sorted[first].mesh &&
           sorted[last].texture == sorted[first].texture)
      ++last;
    const Mesh& m = *sorted[first].mesh;
    MeshGpu& gpu = GpuFor(m);
    glBindVertexArray(gpu.instancedVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // The draw call starts at instance 0 of whatever the pointers address, so the run's start goes
    // into the offsets. The instance buffer has to be bound when the pointers are set, since each
    // one records the buffer bound at that moment.
    const std::size_t base = first * sizeof(MeshInstance);
    for (GLuint column = 0; column < 4; ++column) {
      glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, InstanceStride,
                            gl::BufferOffset(base + std::size_t{column} * 4 * sizeof(float)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, InstanceStride,
                          gl::BufferOffset(base + offsetof(MeshInstance, color)));
    glBindTexture(GL_TEXTURE_2D, sorted[first].texture->GlName());
    const auto n = static_cast<GLsizei>(last - first);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, n);
    frame.drawCalls += 1;
    frame.triangles += m.TriangleCount() * n;
    first = last;
  }
  glBindVertexArray(0);
}

void Renderer::Impl::DrawParticles(RenderStats& frame, Vec3 right, Vec3 up) {
  // Counts first, so the buffer can be sized once before any data is written. The second walk over
  // the emitters must see the same particles: with 10, 0 and 5 the total is 15, and the last five
  // start at 10 * sizeof(Particle).
  std::size_t total = 0;
  for (const ParticleEmitter* emitter : ParticleEmitter::Active()) total += emitter->Particles().size();
  const auto count = static_cast<GLsizei>(total);
  frame.particles = count;
  if (count == 0) return;
  // Each emitter's particles are copied straight from its own array, one after the other.
  const std::size_t bytes = total * sizeof(Particle);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
  if (bytes > particleCapacity) particleCapacity = std::max(bytes, particleCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity), nullptr, GL_STREAM_DRAW);
  std::size_t at = 0;
  for (const ParticleEmitter* emitter : ParticleEmitter::Active()) {
    const std::span<const Particle> particles = emitter->Particles();
    if (particles.empty()) continue;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at),
                    static_cast<GLsizeiptr>(particles.size_bytes()), particles.data());
    at += particles.size_bytes();
  }
  glUseProgram(particleProgram);
  glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, viewProj.m);
  glUniform3f(particleRight, right.x, right.y, right.z);
  glUniform3f(particleUp, up.x, up.y, up.z);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are tested against the meshes' depth but write none, so one transparent quad does
  // not cut a hole in those drawn after it. Blending, depth writes and culling are put back
  // afterwards, because the post-render draws expect the mesh state.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  frame.drawCalls += 1;
  frame.triangles += 2 * count;
}

void Renderer::Impl::DrawLabels(RenderStats& frame, Vec3 right, Vec3 up) {
  worldText.clear();
  // One font comes back for all the labels, so they share one atlas texture and go out in a single
  // call. Clearing the vector first keeps its storage for reuse from frame to frame.
  Font* font = BuildWorldText(worldText, right, up);
  if (font == nullptr || worldText.empty()) return;
  Stream(GL_ARRAY_BUFFER, worldTextBuffer, worldTextCapacity, worldText.data(),
         worldText.size() * sizeof(WorldVertex));
  glUseProgram(worldTextProgram);
  glUniformMatrix4fv(worldTextViewProj, 1, GL_FALSE, viewProj.m);
  glUniform1i(worldTextTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, FontAtlasName(*font));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);  // labels read from the front and show mirrored from behind
  glBindVertexArray(worldTextVao);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(worldText.size()));
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  frame.drawCalls += 1;
  frame.triangles += static_cast<int>(worldText.size() / 3);
}

void Renderer::Impl::PostRender(Camera& camera) {
  // By index, over the components there were when the camera finished: a listener may add
  // components to the camera's object (growing the list under a range loop); those new ones
  // first hear of the next frame.
  const auto& components = camera.Owner().Components();
  const std::size_t count = components.size();
  // The second bound covers a listener that removes components. The element is fetched anew by
  // index each time, as growing the list may move its storage.
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    Component* component = components[i].get();
    if (!component->IsActiveAndEnabled()) continue;
    // The listener interface is separate from Component, so the cast goes across to it at run time
    // and gives null for components that do not implement it.
    if (auto* listener = dynamic_cast<PostRenderListener*>(component)) listener->OnPostRender(camera);
  }
}

// Binds the program and texture and keeps the colour for the immediate draws that follow. Returns
// false, changing nothing, when the programs did not build.
bool Renderer::Impl::SetImmediateMaterial(const Material& material) {
  if (!ready) return false;
  glUseProgram(mesh.program);
  glActiveTexture(GL_TEXTURE0);
  const Texture* texture = material.texture.empty() ? &Texture::White() : material.GetTexture();
  glBindTexture(GL_TEXTURE_2D, (texture != nullptr ? texture : &Texture::White())->GlName());
  immediateColor[0] = material.color.r;
  immediateColor[1] = material.color.g;
  immediateColor[2] = material.color.b;
  immediateColor[3] = material.color.a;
  immediateReady = true;
  return true;
}

void Renderer::Impl::DrawMeshNow(const Mesh& m, Vec3 position, Quat rotation) {
  // Both are needed: inCamera is true only while post-render listeners run, and immediateReady
  // only after a material has been set. The warning is given once per renderer, so a caller
  // repeating this each frame does not flood the log.
  if (!inCamera || !immediateReady) {
    if (!warnedImmediate) {
      Log::Warning(
          "Graphics: an immediate mesh draw outside a camera's rendering or before a material pass is "
          "ignored");
    }
    warnedImmediate = true;
    return;
  }
  MeshGpu& gpu = GpuFor(m);
  glBindVertexArray(gpu.immediateVao);
  const Mat4 model = Mat4::TRS(position, rotation, Vec3::One());
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttrib4fv(3 + column, model.m + std::size_t{column} * 4);
  // Attributes 3-7 are disabled in this vertex array, so every vertex reads these constants: the
  // model matrix column by column, then the colour.
  glVertexAttrib4fv(7, immediateColor);
  glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
  if (stats != nullptr) {
    stats->drawCalls += 1;
    stats->triangles += m.TriangleCount();
  }
}

// ---------------------------------------------------------------------------------------------

Renderer::Renderer(GraphicsContext& context) : m_context(context) {
  // Impl creates GL objects as it is built, so the context has to be current before that.
  m_context.MakeCurrent();
  m_impl = std::make_unique<Impl>(*this);
  s_current = this;
}

Renderer::~Renderer() {
  if (s_current == this) s_current = nullptr;
  m_context.MakeCurrent();  // its GL objects belong to this context
  // Released by hand, while the context made current above is in force, and not left to the
  // member's own destruction.
  m_impl.reset();
}

Renderer* Renderer::Current() {
  return s_current;
}

// Does nothing until a world has been set.
void Renderer::Render() {
  if (m_world != nullptr) RenderFrame(*m_world);
}

Draw2D& Renderer::Overlay() {
  return m_impl->overlay;
}

void Renderer::RenderFrame(World& /*world*/) {
  Impl& impl = *m_impl;
  RenderStats frame;
  // Its GL objects live in its own context: another one made since (a second window, a probe)
  // must not receive this frame.
  if (GraphicsContext::Current() != &m_context) m_context.MakeCurrent();
  // Without working programs the frame is skipped as a whole, overlay included, and the statistics
  // read as empty.
  if (!impl.ready) {
    m_stats = frame;
    return;
  }
  // At least 1 pixel each way, as a minimised window may report 0; this also keeps the aspect
  // ratio from dividing by zero.
  const int sw = std::max(1, m_context.DrawableWidth());
  const int sh = std::max(1, m_context.DrawableHeight());
  const float scale = Quality::ResolutionScale();
  // A 1280 x 720 drawable at scale 0.625 gives an 800 x 450 scene target.
  const int tw = std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * scale)));
  const int th = std::max(1, static_cast<int>(std::lround(static_cast<float>(sh) * scale)));
  impl.EnsureTargets(sw, sh, tw, th, Quality::MsaaSamples());

  glBindFramebuffer(GL_FRAMEBUFFER, impl.sceneFbo);
  glViewport(0, 0, tw, th);
  // The scissor test and the depth mask also limit glClear, so both are reset before it. The
  // overlay or a listener may have left other values from the previous frame.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // built-in meshes are clockwise seen from outside (left-handed world)

  // Without a camera the frame is cleared to black, and the overlay is still drawn.
  Camera* camera = Camera::Main();
  const Color clear = camera != nullptr ? camera->clearColor : Color::Black();
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (camera != nullptr) {
    // Taken from the screen size and not the scaled target, whose rounding could shift the ratio
    // slightly; the image is stretched back to this shape in the end.
    const float aspect = static_cast<float>(sw) / static_cast<float>(sh);
    impl.viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    const Transform& eye = camera->GetTransform();
    const Vec3 right = eye.Right();
    const Vec3 up = eye.Up();
    impl.SetLighting(*camera);
    // Meshes come first because they write the depth that the blended labels and particles are
    // tested against.
    impl.DrawMeshes(frame);
    impl.DrawLabels(frame, right, up);
    impl.DrawParticles(frame, right, up);
    impl.inCamera = true;
    // A material set before this camera does not count; each frame's listeners have to set their
    // own.
    impl.immediateReady = false;
    // Lets immediate draws add to this frame's totals. The pointer is to a local variable, so it
    // is cleared as soon as the listeners have run.
    impl.stats = &frame;
    // Labels and particles may have bound their own programs, so the mesh program and its values
    // are set again for the immediate draws.
    impl.SetLighting(*camera);
    impl.PostRender(*camera);
    impl.stats = nullptr;
    impl.inCamera = false;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // Resolve the samples at the target's size, then stretch onto the screen copy.
  GLuint source = impl.sceneFbo;
  if (impl.targetSamples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.resolveFbo);
    // A multisample resolve cannot scale, so it is done at equal size here and the stretch follows
    // as a separate blit.
    glBlitFramebuffer(0, 0, tw, th, 0, 0, tw, th, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = impl.resolveFbo;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.screenFbo);
  // At equal size nearest copies the pixels exactly; linear filtering is used only when the image
  // is really stretched.
  glBlitFramebuffer(0, 0, tw, th, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT,
                    (tw == sw && th == sh) ? GL_NEAREST : GL_LINEAR);

  glBindFramebuffer(GL_FRAMEBUFFER, impl.screenFbo);
  glViewport(0, 0, sw, sh);
  Draw2D& overlay = impl.overlay;
  // The overlay is drawn after the stretch, at full screen size, so it stays sharp at a reduced
  // resolution scale.
  overlay.Begin(sw, sh);
  overlay.RunDrawers();
  overlay.Flush();
  frame.drawCalls += overlay.DrawCalls();
  frame.triangles += overlay.Triangles();

  if (impl.defaultFramebuffer) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m_stats = frame;
  // A GL error is a mistake in this module; say so (once per kind) rather than draw wrongly in
  // silence. Reading the error costs little next to a frame.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    // Inserting succeeds only for a code this renderer has not met before. The loop still runs
    // until GL reports none, as several errors can be waiting.
    if (impl.reportedErrors.insert(error).second) {
      Log::Error("Renderer: GL error 0x" + [](GLenum e) {
        char hex[16];
        // Prints at least four hex digits, so 1282 becomes 0502, the form used in the GL headers.
        std::snprintf(hex, sizeof hex, "%04X", e);
        return std::string(hex);
      }(error) + " in a frame");
    }
  }
}

Image Renderer::ReadPixels() const {
  Image image;
  ReadPixels(image);
  return image;
}

// Reads the screen-sized copy and not the window, so it works without a default framebuffer and
// gives the last rendered frame, overlay included. The result is an empty image while no targets
// exist.
void Renderer::ReadPixels(Image& out) const {
  const Impl& impl = *m_impl;
  if (GraphicsContext::Current() != &m_context) m_context.MakeCurrent();
  out.width = impl.screenWidth;
  out.height = impl.screenHeight;
  out.rgba.resize(static_cast<std::size_t>(std::max(out.width, 0)) *
                  static_cast<std::size_t>(std::max(out.height, 0)) * 4);
  if (out.rgba.empty() || impl.screenFbo == 0) {
    out = Image{};
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.screenFbo);
  // The rows are stepped through as width * 4 bytes, so GL must add no padding between them.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows start at the bottom; images start at the top. Swapped in place, so reading into a
  // reused image (a screenshot every frame) allocates nothing.
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  // Stops at half the height: with 5 rows, 0 swaps with 4 and 1 with 3, and the middle row stays.
  for (int y = 0; y < out.height / 2; ++y) {
    std::uint8_t* top = out.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* bottom = out.rgba.data() + static_cast<std::size_t>(out.height - 1 - y) * row;
    std::swap_ranges(top, top + row, bottom);
  }
}

// The size getters report what EnsureTargets last recorded, so a new quality level or window size
// shows only after the next frame.
int Renderer::RenderTargetWidth() const {
  return m_impl->targetWidth;
}
int Renderer::RenderTargetHeight() const {
  return m_impl->targetHeight;
}
int Renderer::RenderTargetSamples() const {
  return std::max(m_impl->targetSamples, 0);
}
int Renderer::ScreenWidth() const {
  return m_impl->screenWidth;
}
int Renderer::ScreenHeight() const {
  return m_impl->screenHeight;
}

// Goes to the current renderer and does nothing when there is none; the checks on camera and
// material are made further in.
void Graphics::DrawMeshNow(const Mesh& m, Vec3 position, Quat rotation) {
  Renderer* renderer = Renderer::Current();
  if (renderer == nullptr) return;
  renderer->Internals().DrawMeshNow(m, position, rotation);
}

}  // namespace engine
