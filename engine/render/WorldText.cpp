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

Font* BuildWorldText(std::vector<WorldVertex>& out, Vec3 cameraRight, Vec3 cameraUp) {
  const auto labels = TextLabel::Active();
  if (labels.empty()) return nullptr;
  Font* font = Font::Default();
  if (font == nullptr) return nullptr;
  const float lineHeight = font->LineHeight(GlyphPixels);
  const float ascent = font->Ascent(GlyphPixels);
  for (TextLabel* label : labels) {
    const std::string& text = label->Text();
    if (text.empty() || !(label->size > 0)) continue;
    const Transform& t = label->GetTransform();
    // A label that does not turn to the camera reads along its object's +x and +y, seen by a
    // viewer looking along the object's +z.
    const Vec3 right = label->billboard ? cameraRight : t.Right();
    const Vec3 up = label->billboard ? cameraUp : t.Up();
    const float unit = label->size / lineHeight;  // world units per glyph pixel
    const Vec3 origin = t.Position();
    int lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    // The block of lines is centred vertically on the object's origin.
    float lineTop = lineHeight * static_cast<float>(lines) * 0.5f;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
      std::size_t lineEnd = text.find('\n', lineStart);
      if (lineEnd == std::string::npos) lineEnd = text.size();
      const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
      const float width = font->MeasureText(line, GlyphPixels).x;
      float pen = -width * 0.5f;
      if (label->alignment == LabelAlignment::Left) pen = 0;
      if (label->alignment == LabelAlignment::Right) pen = -width;
      const float baseline = lineTop - ascent;
      std::size_t pos = 0;
      while (pos < line.size()) {
        const Glyph* g = font->GetGlyph(Font::NextCodepoint(line, pos), GlyphPixels);
        if (g == nullptr) continue;
        if (g->width > 0) {
          const float x0 = pen + g->bearingX, x1 = x0 + static_cast<float>(g->width);
          const float y1 = baseline + g->bearingY, y0 = y1 - static_cast<float>(g->height);
          auto at = [&](float x, float y) { return origin + right * (x * unit) + up * (y * unit); };
          const Color c = label->color;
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
  return font;
}

}  // namespace engine
