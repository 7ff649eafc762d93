/*
 * Collects the overlay's quads, triangles and text into one vertex list, cut into batches by
 * texture and scissor, and sends it to GL in one go. A frame runs Begin, then RunDrawers, then
 * Flush: the first empties the lists, the second lets the registered drawers fill them, and the
 * third uploads and draws. Drawing calls touch only memory, while GL objects are made in Flush
 * when first needed and made anew when the graphics context's generation changes. The drawer
 * registry is shared by all Draw2D instances.
 */
#include "engine/render/Draw2D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Mat4.h"
#include "engine/render/Texture.h"

namespace engine {

struct OverlayEntry {
  OverlayDrawer* drawer = nullptr;
  std::uint64_t serial = 0;  // registration order
  int layer = 0;
  int order = 0;
};

namespace {
// Never destroyed: a drawer that outlives static destruction still unregisters safely.
std::vector<OverlayEntry>& Registry() {
  static auto* registry = new std::vector<OverlayEntry>();
  return *registry;
}
std::uint64_t s_nextSerial = 1;

// The serial is compared as well as the pointer, because a new drawer may be registered at the
// address of one just removed. It gets a new serial, so the old entry no longer matches.
bool StillRegistered(const OverlayEntry& entry) {
  for (const OverlayEntry& e : Registry())
    if (e.drawer == entry.drawer && e.serial == entry.serial) return true;
  return false;
}

const char* const VertexSource = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
}
)";

const char* const FragmentSource = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  o_color = v_color * texture(u_texture, v_uv);
}
)";

// {0, 0, 100, 100} and {50, 50, 100, 100} give {50, 50, 50, 50}. Rectangles that do not meet give
// a zero width or height, never a negative one, and Flush skips batches clipped to such a
// rectangle.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

OverlayDrawer::~OverlayDrawer() {
  Draw2D::RemoveOverlayDrawer(*this);
}

void Draw2D::AddOverlayDrawer(OverlayDrawer& drawer) {
  auto& registry = Registry();
  for (const OverlayEntry& e : registry)
    if (e.drawer == &drawer) return;
  // Layer and order are only placeholders here; RunDrawers asks the drawer for them each frame.
  // The serial settles ties, so a repeated registration keeps the drawer's first place.
  registry.push_back({&drawer, s_nextSerial++, 0, 0});
}

void Draw2D::RemoveOverlayDrawer(OverlayDrawer& drawer) {
  auto& registry = Registry();
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [&](const OverlayEntry& e) { return e.drawer == &drawer; }),
                 registry.end());
}

Draw2D::Draw2D() {
  m_vertices.reserve(4096);
  m_batches.reserve(64);
}

Draw2D::~Draw2D() {
  // GL names mean something only in the context generation that made them. After a change the same
  // numbers could belong to other objects, so they are left alone; generation 0 means nothing was
  // made.
  if (m_generation != 0 && m_generation == GraphicsContext::Generation()) {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteProgram(m_program);
  }
}

void Draw2D::EnsureGl() {
  const unsigned generation = GraphicsContext::Generation();
  if (generation == m_generation || generation == 0) return;
  m_generation = generation;
  // The new buffer has no storage yet, so the size remembered from the old one must not carry
  // over.
  m_capacity = 0;
  m_program = gl::MakeProgram("the 2D batch", VertexSource, FragmentSource);
  m_matrixUniform = glGetUniformLocation(m_program, "u_matrix");
  m_textureUniform = glGetUniformLocation(m_program, "u_texture");
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glBindVertexArray(m_vao);
  // The vertex array records which buffer is bound at each glVertexAttribPointer call, so the
  // buffer must be bound before them. Flush then needs only the vertex array to draw.
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, gl::BufferOffset(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, gl::BufferOffset(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, gl::BufferOffset(offsetof(Vertex2D, color)));
  glBindVertexArray(0);
}

void Draw2D::Begin(int width, int height) {
  m_width = static_cast<float>(width);
  m_height = static_cast<float>(height);
  m_vertices.clear();
  m_batches.clear();
  m_scissorRects.clear();
  m_scissorStack.clear();
  m_drawCalls = 0;
  m_triangles = 0;
}

void Draw2D::RunDrawers() {
  // Works on a copy, since drawers may register or unregister others while drawing. One added
  // during the loop first draws at the next run. Layer and order are read once before sorting, so
  // the comparison cannot change midway.
  m_order.assign(Registry().begin(), Registry().end());
  for (OverlayEntry& e : m_order) {
    e.layer = static_cast<int>(e.drawer->OverlayLayer());
    e.order = e.drawer->OverlaySortOrder();
  }
  std::sort(m_order.begin(), m_order.end(), [](const OverlayEntry& a, const OverlayEntry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.serial < b.serial;
  });
  for (const OverlayEntry& e : m_order) {
    // A drawer may remove another (or itself) while drawing; a removed one is skipped.
    if (!StillRegistered(e)) continue;
    e.drawer->DrawOverlay(*this);
    // Each drawer starts unclipped, whatever the one before left pushed.
    m_scissorStack.clear();
  }
}

const Texture& Draw2D::Resolve(const Texture* texture) const {
  return texture != nullptr ? *texture : Texture::White();
}

// The vertices must already be at the end of m_vertices, as the batch start is counted back from
// there. Two quads with one texture make a single batch of 12 vertices; a third with another
// texture starts a batch at 18 - 6 = 12. Only the last batch may grow: joining an earlier one
// would change what covers what.
void Draw2D::Append(const Texture& texture, int vertexCount) {
  const int scissor = m_scissorStack.empty() ? -1 : m_scissorStack.back();
  if (!m_batches.empty() && m_batches.back().texture == &texture && m_batches.back().scissor == scissor) {
    m_batches.back().vertexCount += vertexCount;
    return;
  }
  m_batches.push_back({&texture, static_cast<int>(m_vertices.size()) - vertexCount, vertexCount, scissor});
}

void Draw2D::DrawQuad(const Rect& rect, Color color, const Texture* texture, const Rect& uv) {
  const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  // Two triangles sharing the diagonal from top left to bottom right; there is no index buffer, so
  // those two corners are repeated.
  const Vertex2D quad[6] = {{{x0, y0}, {u0, v0}, color}, {{x1, y0}, {u1, v0}, color},
                            {{x1, y1}, {u1, v1}, color}, {{x0, y0}, {u0, v0}, color},
                            {{x1, y1}, {u1, v1}, color}, {{x0, y1}, {u0, v1}, color}};
  m_vertices.insert(m_vertices.end(), quad, quad + 6);
  Append(Resolve(texture), 6);
}

void Draw2D::DrawTriangles(std::span<const Vertex2D> vertices, const Texture* texture) {
  const std::size_t whole = vertices.size() - vertices.size() % 3;
  if (whole == 0) return;
  m_vertices.insert(m_vertices.end(), vertices.begin(),
                    vertices.begin() + static_cast<std::ptrdiff_t>(whole));
  Append(Resolve(texture), static_cast<int>(whole));
}

void Draw2D::DrawText(Font* font, float pixelSize, std::string_view utf8, const Rect& rect, Color color,
                      TextAlignment alignment) {
  if (font == nullptr) font = Font::Default();
  if (font == nullptr || utf8.empty()) return;
  // Relies on the order of TextAlignment, three per row: MiddleRight is 5, so 5 / 3 = 1 is middle
  // and 5 % 3 = 2 is right.
  const auto a = static_cast<int>(alignment);
  const int vertical = a / 3;    // upper, middle, lower
  const int horizontal = a % 3;  // left, centre, right
  const float lineHeight = font->LineHeight(pixelSize);
  const float ascent = font->Ascent(pixelSize);
  int lines = 1;
  for (char c : utf8) lines += c == '\n' ? 1 : 0;
  const float blockHeight = lineHeight * static_cast<float>(lines);
  float top = rect.y;
  if (vertical == 1) top = rect.y + (rect.height - blockHeight) * 0.5f;
  if (vertical == 2) top = rect.y + rect.height - blockHeight;

  const Texture& atlas = font->Atlas();
  std::size_t lineStart = 0;
  // Text starts on whole pixels so that glyph bitmaps are not blurred by falling between them.
  float lineTop = std::round(top);
  // The <= lets a final newline produce its empty last line, matching the line count above. After
  // the last line lineStart is size + 1, which ends the loop.
  while (lineStart <= utf8.size()) {
    std::size_t lineEnd = utf8.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = utf8.size();
    const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
    const float width = font->MeasureText(line, pixelSize).x;
    float pen = rect.x;
    if (horizontal == 1) pen = rect.x + (rect.width - width) * 0.5f;
    if (horizontal == 2) pen = rect.x + rect.width - width;
    pen = std::round(pen);
    const float baseline = lineTop + std::round(ascent);
    std::size_t pos = 0;
    while (pos < line.size()) {
      const char32_t c = Font::NextCodepoint(line, pos);
      const Glyph* g = font->GetGlyph(c, pixelSize);
      // NextCodepoint has already moved pos, so skipping a missing glyph cannot stall the loop. It
      // takes no width, just as in MeasureText.
      if (g == nullptr) continue;
      if (g->width > 0) {
        const float x0 = pen + g->bearingX;
        // bearingY counts upward from the baseline while screen y grows downward, hence the
        // subtraction.
        const float y0 = baseline - g->bearingY;
        DrawQuad({x0, y0, static_cast<float>(g->width), static_cast<float>(g->height)}, color, &atlas,
                 {g->uv0.x, g->uv0.y, g->uv1.x - g->uv0.x, g->uv1.y - g->uv0.y});
      }
      // MeasureText rounds each advance the same way; if the two differed, centred and
      // right-aligned lines would be off.
      pen += std::round(g->advance);
    }
    lineTop += lineHeight;
    lineStart = lineEnd + 1;
  }
}

void Draw2D::PushScissor(const Rect& rect) {
  Rect clipped = rect;
  if (!m_scissorStack.empty())
    clipped = Intersect(m_scissorRects[static_cast<std::size_t>(m_scissorStack.back())], rect);
  // Rectangles stay in m_scissorRects until Begin, even after a pop, because batches refer to them
  // by index. Only the stack of indices shrinks.
  m_scissorRects.push_back(clipped);
  m_scissorStack.push_back(static_cast<int>(m_scissorRects.size()) - 1);
}

void Draw2D::PopScissor() {
  if (!m_scissorStack.empty()) m_scissorStack.pop_back();
}

void Draw2D::Flush() {
  if (m_vertices.empty()) return;
  EnsureGl();
  // Without a context, or when the program could not be made, nothing is drawn and both counters
  // stay at zero.
  if (m_program == 0 || m_generation != GraphicsContext::Generation()) return;
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const std::size_t bytes = m_vertices.size() * sizeof(Vertex2D);
  // Growth at least doubles, so slowly rising frames do not resize each time: with 1000 bytes
  // held, a need for 1100 gives 2000. Passing null to glBufferData then asks for fresh storage, so
  // the upload need not wait for draws still using the old contents.
  if (bytes > m_capacity) m_capacity = std::max(bytes, m_capacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_vertices.data());

  glUseProgram(m_program);
  const Mat4 ortho = Mat4::PixelOrtho(m_width, m_height);
  glUniformMatrix4fv(m_matrixUniform, 1, GL_FALSE, ortho.m);
  glUniform1i(m_textureUniform, 0);
  glActiveTexture(GL_TEXTURE0);
  // With depth testing off, submission order alone decides what is on top; with culling off,
  // callers may wind triangles either way.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target keeps its coverage: half-transparent over opaque
  // gives 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(m_vao);
  for (const Batch& batch : m_batches) {
    if (batch.scissor >= 0) {
      // For a target 600 high, a rectangle at y 10 with height 100 gets a GL bottom edge of 600 -
      // 110 = 490.
      const Rect& r = m_scissorRects[static_cast<std::size_t>(batch.scissor)];
      if (r.width <= 0 || r.height <= 0) continue;  // clipped away entirely
      glEnable(GL_SCISSOR_TEST);
      // GL counts scissor rows from the bottom.
      glScissor(static_cast<GLint>(std::floor(r.x)),
                static_cast<GLint>(std::floor(m_height - (r.y + r.height))),
                static_cast<GLsizei>(std::ceil(r.width)), static_cast<GLsizei>(std::ceil(r.height)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The texture is read only now, so one passed to a drawing call must stay alive until Flush.
    glBindTexture(GL_TEXTURE_2D, batch.texture->GlName());
    glDrawArrays(GL_TRIANGLES, batch.firstVertex, batch.vertexCount);
    ++m_drawCalls;
    m_triangles += batch.vertexCount / 3;
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace engine
