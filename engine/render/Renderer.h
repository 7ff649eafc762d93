#pragma once

#include <memory>

#include "engine/render/Image.h"
#include "engine/scene/World.h"

namespace engine {

class Camera;
class GraphicsContext;
class Draw2D;

// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;  // GL draw calls, the overlay included
  int triangles = 0;
  int meshRenderers = 0;  // drawn
  int culled = 0;         // mesh renderers wholly outside the camera's view, not drawn
  int particles = 0;
};

// Draws the world with the main camera. The 3D scene goes into a render target of the drawable
// size times the quality level's resolution scale, multisampled by its sample count; it is then
// resolved and stretched onto the screen, where the overlay step (UI canvases, then immediate
// overlays, see Draw2D.h) draws at full resolution. Mesh renderers outside the view are culled;
// the rest are batched by mesh and texture into instanced draws (each instance carries its matrix
// and colour; one instance upload per frame). Particles draw after the meshes as camera-facing
// blended quads, in one draw. Main thread only; the context must outlive the renderer, and a
// frame or read-back makes it current first when another context was made current since.
class Renderer : public WorldSystem {
 public:
  explicit Renderer(GraphicsContext& context);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer that exists now (the last one made), or null.
  static Renderer* Current();

  // As a world system: renders the world it was attached to (nothing when none is).
  void AttachWorld(World* world) { m_world = world; }
  void Render() override;

  // Draws one frame of every scene of `world` with Camera::Main() (only the clear colour and the
  // overlay without a camera). Does not swap buffers.
  void RenderFrame(World& world);
  // The last frame as shown (drawable size, overlay included), top row first.
  Image ReadPixels() const;
  void ReadPixels(Image& out) const;

  const RenderStats& LastFrameStats() const { return m_stats; }
  int DrawCalls() const { return m_stats.drawCalls; }
  int Triangles() const { return m_stats.triangles; }
  // The size of the 3D render target of the last frame, in pixels.
  int RenderTargetWidth() const;
  int RenderTargetHeight() const;
  int RenderTargetSamples() const;
  // The screen size of the last frame (the drawable), in pixels.
  int ScreenWidth() const;
  int ScreenHeight() const;

  GraphicsContext& Context() const { return m_context; }
  Draw2D& Overlay();

  struct Impl;  // the GL side (Renderer.cpp); public for the module's own helpers only
  Impl& Internals() const { return *m_impl; }

 private:
  GraphicsContext& m_context;
  World* m_world = nullptr;
  std::unique_ptr<Impl> m_impl;
  RenderStats m_stats;
};

}  // namespace engine
