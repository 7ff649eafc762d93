#include "engine/render/WorldText.h"

#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/TextLabel.h"

namespace engine {

namespace {
// Glyphs of world text are made at this pixel size and scaled to the label's size, so every
// label shares one set of glyphs however near or far it is.
constexpr float GlyphPixels = 64.0f;
}  // namespace

unsigned FontAtlasName(Font& font) {
  return font.Atlas().GlName();
}

namespace {

// Lays the label's glyph quads out along `right` and `up` from its object's origin.
void LayOut(Font& font, const TextLabel& label, Vec3 origin, Vec3 right, Vec3 up,
            std::vector<WorldVertex>& out) {
  const float lineHeight = font.LineHeight(GlyphPixels);
  const float ascent = font.Ascent(GlyphPixels);
  const std::string& text = label.Text();
  const float unit = label.size / lineHeight;  // world units per glyph pixel
  int lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  // The block of lines is centred vertically on the object's origin.
  float lineTop = lineHeight * static_cast<float>(lines) * 0.5f;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
    const float width = font.MeasureText(line, GlyphPixels).x;
    float pen = -width * 0.5f;
    if (label.alignment == LabelAlignment::Left) pen = 0;
    if (label.alignment == LabelAlignment::Right) pen = -width;
    const float baseline = lineTop - ascent;
    std::size_t pos = 0;
    while (pos < line.size()) {
      const Glyph* g = font.GetGlyph(Font::NextCodepoint(line, pos), GlyphPixels);
      if (g == nullptr) continue;
      if (g->width > 0) {
        const float x0 = pen + g->bearingX, x1 = x0 + static_cast<float>(g->width);
        const float y1 = baseline + g->bearingY, y0 = y1 - static_cast<float>(g->height);
        auto at = [&](float x, float y) { return origin + right * (x * unit) + up * (y * unit); };
        const Color c = label.color;
        const WorldVertex quad[6] = {
            {at(x0, y1), {g->uv0.x, g->uv0.y}, c}, {at(x1, y1), {g->uv1.x, g->uv0.y}, c},
            {at(x1, y0), {g->uv1.x, g->uv1.y}, c}, {at(x0, y1), {g->uv0.x, g->uv0.y}, c},
            {at(x1, y0), {g->uv1.x, g->uv1.y}, c}, {at(x0, y0), {g->uv0.x, g->uv1.y}, c}};
        out.insert(out.end(), quad, quad + 6);
      }
      pen += std::round(g->advance);
    }
    lineTop -= lineHeight;
    lineStart = lineEnd + 1;
  }
}

bool SameColor(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

Font* BuildWorldText(std::vector<WorldVertex>& out, Vec3 cameraRight, Vec3 cameraUp) {
  const auto labels = TextLabel::Active();
  if (labels.empty()) return nullptr;
  Font* font = Font::Default();
  if (font == nullptr) return nullptr;
  const std::size_t start = out.size();
  // A glyph made while laying out may fill the atlas and start it over, which leaves the quads
  // placed before it pointing at old places; one more pass lays those out in the new atlas.
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(start);
    const unsigned epoch = font->AtlasEpoch();
    for (const TextLabel* label : labels) {
      if (label->Text().empty() || !(label->size > 0)) continue;
      LabelDrawCache& kept = label->DrawCache();
      const Transform& t = label->GetTransform();
      const std::uint64_t chain = t.ChainVersion();
      // A label that does not turn to the camera reads along its object's +x and +y, seen by a
      // viewer looking along the object's +z; those change only with its transform chain.
      const bool moved = !kept.valid || chain != kept.chain;
      Vec3 right = cameraRight;
      Vec3 up = cameraUp;
      if (!label->billboard) {
        right = moved ? t.Right() : kept.right;
        up = moved ? t.Up() : kept.up;
      }
      if (moved || kept.textVersion != label->TextVersion() || kept.font != font ||
          kept.atlasEpoch != font->AtlasEpoch() || !(kept.right == right) || !(kept.up == up) ||
          kept.size != label->size || !SameColor(kept.color, label->color) ||
          kept.alignment != label->alignment) {
        kept.vertices.clear();
        LayOut(*font, *label, t.Position(), right, up, kept.vertices);
        kept.valid = true;
        kept.chain = chain;
        kept.textVersion = label->TextVersion();
        kept.font = font;
        kept.atlasEpoch = font->AtlasEpoch();
        kept.right = right;
        kept.up = up;
        kept.size = label->size;
        kept.color = label->color;
        kept.alignment = label->alignment;
      }
      out.insert(out.end(), kept.vertices.begin(), kept.vertices.end());
    }
    if (font->AtlasEpoch() == epoch) break;
  }
  return font;
}

}  // namespace engine
