#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Font;
class Texture;

struct Vertex2D {
  Vec2 position;  // pixels
  Vec2 uv;
  Color color;
};

// Where text sits in its rectangle: vertical (upper, middle, lower) x horizontal.
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Draw2D;
struct OverlayEntry;

// Something that draws in the overlay step of every frame (after the 3D scene): UI canvases and
// immediate overlays. Drawers run in OverlayLayer order (canvases first), then by OverlaySortOrder
// (lower first), then in registration order.
class OverlayDrawer {
 public:
  enum class Layer { Canvas = 0, Immediate = 1 };
  virtual ~OverlayDrawer();
  virtual Layer OverlayLayer() const { return Layer::Immediate; }
  virtual int OverlaySortOrder() const { return 0; }
  // Draws through `draw`; called once per rendered frame while registered.
  virtual void DrawOverlay(Draw2D& draw) = 0;
};

// The 2D batch of the overlay step. Geometry is kept in submission order (later draws cover
// earlier ones) and sent in as few GL calls as the textures and scissors allow: one per change.
// Coordinates are pixels of the target, which is the screen (the drawable), not the scaled 3D
// render target, so interface text stays sharp at every quality level.
class Draw2D {
 public:
  Draw2D();
  ~Draw2D();
  Draw2D(const Draw2D&) = delete;
  Draw2D& operator=(const Draw2D&) = delete;

  // Registers a drawer for every following frame; the caller keeps it alive until it is removed
  // (the drawer's destructor removes it). Registering twice is ignored.
  static void AddOverlayDrawer(OverlayDrawer& drawer);
  static void RemoveOverlayDrawer(OverlayDrawer& drawer);

  // The target size in pixels.
  float Width() const { return m_width; }
  float Height() const { return m_height; }

  // A coloured rectangle, textured by `texture` over `uv` (0..1, v down) when one is given.
  void DrawQuad(const Rect& rect, Color color, const Texture* texture = nullptr,
                const Rect& uv = Rect{0, 0, 1, 1});
  // Triangles (three vertices each; a trailing partial one is ignored), e.g. radial fills.
  void DrawTriangles(std::span<const Vertex2D> vertices, const Texture* texture = nullptr);
  // One or more lines of UTF-8 text placed in `rect` by `alignment`; glyphs outside the rect are
  // still drawn (push a scissor to clip). Uses Font::Default() when `font` is null.
  void DrawText(Font* font, float pixelSize, std::string_view utf8, const Rect& rect, Color color,
                TextAlignment alignment = TextAlignment::UpperLeft);
  // Clips following draws to `rect` intersected with the enclosing scissor, until popped.
  void PushScissor(const Rect& rect);
  void PopScissor();

  // Renderer side: begin a frame for a target, run the drawers, send everything to GL.
  void Begin(int width, int height);
  void RunDrawers();
  void Flush();
  int DrawCalls() const { return m_drawCalls; }
  int Triangles() const { return m_triangles; }

 private:
  struct Batch {
    const Texture* texture = nullptr;
    int firstVertex = 0;
    int vertexCount = 0;
    int scissor = -1;  // index into m_scissorRects, -1 none
  };
  const Texture& Resolve(const Texture* texture) const;
  void Append(const Texture& texture, int vertexCount);
  void EnsureGl();

  float m_width = 0;
  float m_height = 0;
  std::vector<Vertex2D> m_vertices;
  std::vector<Batch> m_batches;
  std::vector<Rect> m_scissorRects;
  std::vector<int> m_scissorStack;
  unsigned m_vao = 0;
  unsigned m_vbo = 0;
  unsigned m_program = 0;
  int m_matrixUniform = -1;
  int m_textureUniform = -1;
  std::size_t m_capacity = 0;         // bytes of the vertex buffer
  std::vector<OverlayEntry> m_order;  // this frame's drawers, sorted
  unsigned m_generation = 0;
  int m_drawCalls = 0;
  int m_triangles = 0;
};

}  // namespace engine
