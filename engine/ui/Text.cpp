/*
 * Lays text out as two triangles per visible glyph, sampling the atlas of the font its path names.
 * BuildGeometry measures in screen pixels, places the block of lines by the alignment, then walks
 * each line with a pen and scales the corners back to the rectangle's units. Texts with the same
 * path share one font and its atlas, so one text's new glyphs can affect another's; GeometryStamp
 * therefore includes the atlas epoch.
 */
#include "engine/ui/Text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Fonts named by texts, loaded once per path; a path that failed stays null (logged once).
Font* FontFor(const std::string& path) {
  if (path.empty()) return Font::Default();
  static std::unordered_map<std::string, std::unique_ptr<Font>> fonts;
  auto it = fonts.find(path);
  if (it == fonts.end()) {
    std::unique_ptr<Font> font = Font::Load(AssetFile(path));
    if (font == nullptr) Log::Warning("Text: font \"" + path + "\" cannot be used; its texts draw nothing");
    // A failed load is stored as null too, so later calls find the entry and neither load nor warn
    // again. Entries are never erased, which keeps the returned raw pointers valid.
    it = fonts.emplace(path, std::move(font)).first;
  }
  return it->second.get();
}

// Middle rows and centre columns have no test of their own: they are what is left when both tests
// of an axis fail.
bool IsUpper(TextAlignment a) {
  return a == TextAlignment::UpperLeft || a == TextAlignment::UpperCenter || a == TextAlignment::UpperRight;
}
bool IsLower(TextAlignment a) {
  return a == TextAlignment::LowerLeft || a == TextAlignment::LowerCenter || a == TextAlignment::LowerRight;
}
bool IsLeft(TextAlignment a) {
  return a == TextAlignment::UpperLeft || a == TextAlignment::MiddleLeft || a == TextAlignment::LowerLeft;
}
bool IsRight(TextAlignment a) {
  return a == TextAlignment::UpperRight || a == TextAlignment::MiddleRight || a == TextAlignment::LowerRight;
}

}  // namespace

const Texture* Text::MainTexture() const {
  Font* font = FontFor(m_fontPath);
  return font != nullptr ? &font->Atlas() : nullptr;
}

std::uint64_t Text::GeometryStamp() {
  const Font* font = FontFor(m_fontPath);
  const float screenScale = std::fabs(GetTransform().LossyScale().y);
  // The epoch fills the high 32 bits and the scale's exact bits the low ones, so a change in
  // either gives a different stamp.
  return (static_cast<std::uint64_t>(font != nullptr ? font->AtlasEpoch() : 0) << 32) |
         std::bit_cast<std::uint32_t>(screenScale);
}

void Text::BuildGeometry(std::vector<UiVertex>& out) {
  if (m_text.empty()) return;
  Font* font = FontFor(m_fontPath);
  if (font == nullptr) return;
  // Glyphs are made at the size they show on screen, so they stay sharp at every canvas scale;
  // the layout is done in those pixels and scaled back into the rectangle's units.
  const float screenScale = std::fabs(GetTransform().LossyScale().y);
  // A zero scale would make toLocal infinite, and a non-finite one would spoil every corner.
  if (screenScale <= 0.0f || !std::isfinite(screenScale)) return;
  // Font size 14 at scale 2 is laid out at 28 pixels; toLocal is then 0.5, so a glyph 20 pixels
  // wide covers 10 units.
  const float pixelSize = static_cast<float>(m_fontSize < 1 ? 1 : m_fontSize) * screenScale;
  const float toLocal = 1.0f / screenScale;
  const UiRect r = GetRectTransform().Rect();
  const Color color = GetColor();

  const std::size_t start = out.size();
  // A glyph made while laying out may fill the atlas and start it over, which leaves the glyphs
  // placed before it pointing at old places; one more pass finds every glyph in the new atlas.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Drops only the quads of an earlier pass; vertices the caller already had in the list stay.
    out.resize(start);
    const unsigned epoch = font->AtlasEpoch();
    const float lineAdvance = font->LineHeight(pixelSize) * m_lineSpacing;
    const float ascent = font->Ascent(pixelSize);
    std::size_t lineCount = 1;
    for (const char c : m_text) lineCount += c == '\n' ? 1 : 0;
    // The spacing applies between lines, not after the last: three lines of height 20 at spacing
    // 1.5 take 20 + 2 * 30 = 80.
    const float blockHeight = font->LineHeight(pixelSize) + lineAdvance * static_cast<float>(lineCount - 1);

    const float left = r.x * screenScale;
    const float right = (r.x + r.width) * screenScale;
    const float bottom = r.y * screenScale;
    const float top = (r.y + r.height) * screenScale;
    float blockTop = top;
    if (IsLower(m_alignment)) {
      blockTop = bottom + blockHeight;
    } else if (!IsUpper(m_alignment)) {
      // Centres the block: in a rectangle from 0 to 100, a block 80 high starts at 50 + 40 = 90.
      blockTop = (top + bottom) * 0.5f + blockHeight * 0.5f;
    }

    std::string_view rest(m_text);
    for (std::size_t line = 0; line < lineCount; ++line) {
      const std::size_t end = rest.find('\n');
      const std::string_view text = rest.substr(0, end);
      // An empty line, even after a final newline, still takes its turn in the loop and moves the
      // next baseline down.
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      const float width = font->MeasureText(text, pixelSize).x;
      float pen = left;
      if (IsRight(m_alignment)) {
        pen = right - width;
      } else if (!IsLeft(m_alignment)) {
        pen = (left + right) * 0.5f - width * 0.5f;
      }
      const float baseline = blockTop - ascent - lineAdvance * static_cast<float>(line);
      std::size_t pos = 0;
      while (pos < text.size()) {
        const char32_t codepoint = Font::NextCodepoint(text, pos);
        const Glyph* glyph = font->GetGlyph(codepoint, pixelSize);
        // NextCodepoint has already moved pos on, so skipping a glyph cannot stall the loop.
        if (glyph == nullptr) continue;
        // A glyph without pixels adds no quad but still advances the pen.
        if (glyph->width > 0 && glyph->height > 0) {
          const float x0 = (pen + glyph->bearingX) * toLocal;
          const float y1 = (baseline + glyph->bearingY) * toLocal;
          const float x1 = x0 + static_cast<float>(glyph->width) * toLocal;
          const float y0 = y1 - static_cast<float>(glyph->height) * toLocal;
          // The atlas's corners are top-left and bottom-right with v down; ours has v up.
          const UiVertex a{{x0, y0}, {glyph->uv0.x, 1.0f - glyph->uv1.y}, color};
          const UiVertex b{{x0, y1}, {glyph->uv0.x, 1.0f - glyph->uv0.y}, color};
          const UiVertex c{{x1, y1}, {glyph->uv1.x, 1.0f - glyph->uv0.y}, color};
          const UiVertex d{{x1, y0}, {glyph->uv1.x, 1.0f - glyph->uv1.y}, color};
          out.insert(out.end(), {a, b, c, a, c, d});
        }
        pen += glyph->advance;
      }
    }
    // An unchanged epoch means all quads of this pass refer to the same atlas.
    if (font->AtlasEpoch() == epoch) return;
  }
}

void Text::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  Field(v, "text", m_text);
  Field(v, "fontSize", m_fontSize);
  Field(v, "alignment", m_alignment);
  Field(v, "lineSpacing", m_lineSpacing);
  Field(v, "font", m_fontPath);
  // These checks follow the Field calls so that they see values just read. The font size needs
  // none here, as BuildGeometry raises it to 1.
  const auto a = static_cast<int>(m_alignment);
  if (a < 0 || a > 8) m_alignment = TextAlignment::UpperLeft;
  if (!std::isfinite(m_lineSpacing)) m_lineSpacing = 1.0f;
}

}  // namespace engine
