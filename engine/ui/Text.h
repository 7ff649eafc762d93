#pragma once

#include <string>

#include "engine/render/Draw2D.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A line or lines of UTF-8 text drawn in the rectangle with the renderer's font. Lines break at
// "\n" only; text beyond the rectangle is drawn anyway (overflow). Invalid UTF-8 bytes draw as
// the replacement glyph.
class Text final : public Graphic {
 public:
  Text() = default;

  const std::string& GetText() const { return m_text; }
  void SetText(std::string utf8) {
    m_text = std::move(utf8);
    SetGeometryDirty();
  }
  // Em size in canvas units; values below 1 are taken as 1.
  int FontSize() const { return m_fontSize; }
  void SetFontSize(int size) {
    m_fontSize = size;
    SetGeometryDirty();
  }
  // Where the lines sit in the rectangle.
  TextAlignment Alignment() const { return m_alignment; }
  void SetAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    SetGeometryDirty();
  }
  // Line advance as a multiple of the font's line height.
  float LineSpacing() const { return m_lineSpacing; }
  void SetLineSpacing(float spacing) {
    m_lineSpacing = spacing;
    SetGeometryDirty();
  }
  // Font file (an asset path); empty for the shipped default font.
  const std::string& FontPath() const { return m_fontPath; }
  void SetFontPath(std::string path) {
    m_fontPath = std::move(path);
    SetGeometryDirty();
  }

  // Glyph quads in the own rectangle's space, sampling the font's glyph texture.
  void BuildGeometry(std::vector<UiVertex>& out) override;
  const Texture* MainTexture() const override;

  void Reflect(FieldVisitor& v) override;

 protected:
  // The glyphs are laid out at the size they show on screen, from places in the font's atlas.
  std::uint64_t GeometryStamp() override;

 private:
  std::string m_text;
  std::int32_t m_fontSize = 14;
  TextAlignment m_alignment = TextAlignment::UpperLeft;
  float m_lineSpacing = 1.0f;
  std::string m_fontPath;
};

}  // namespace engine
