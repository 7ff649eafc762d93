#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

// One glyph placed in the font's atlas, in pixels at the size it was made for.
struct Glyph {
  float advance = 0;   // pen advance to the next glyph
  float bearingX = 0;  // from the pen to the bitmap's left edge
  float bearingY = 0;  // from the baseline up to the bitmap's top edge
  int width = 0;       // bitmap size; 0 for blanks
  int height = 0;
  Vec2 uv0;  // atlas corners (top-left, bottom-right)
  Vec2 uv1;
};

// A TrueType font read with FreeType. Glyphs are rasterised on demand, per pixel size (rounded
// to whole pixels), into one atlas texture; text is UTF-8 (invalid bytes draw as U+FFFD, or
// nothing when the font has no such glyph). Main thread only.
class Font {
 public:
  // Reads a font file. Null when it cannot be read or parsed (logged naming the file).
  static std::unique_ptr<Font> Load(const std::filesystem::path& path);
  // The game's font, Fonts/brindle-ui.ttf under Paths::AssetsDir(), loaded once. Null
  // (logged once) when it is missing.
  static Font* Default();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Width of the widest line and height of all lines ("\n" breaks), in pixels.
  Vec2 MeasureText(std::string_view utf8, float pixelSize);
  // Distance between baselines of consecutive lines, in pixels.
  float LineHeight(float pixelSize);
  // Height of the baseline below a line's top, in pixels.
  float Ascent(float pixelSize);
  // The glyph of a code point at a pixel size, rasterised now if it is new; null when the font
  // has no glyph for it (then the caller skips it).
  const Glyph* GetGlyph(char32_t codepoint, float pixelSize);
  // The atlas holding every glyph made so far. Its pixels are white with coverage in alpha.
  const Texture& Atlas() const { return *m_atlas; }
  // Counts atlas resets (a full atlas starts over); glyph pointers from before are stale.
  unsigned AtlasEpoch() const { return m_epoch; }

  // Decodes the next code point of `text` at `pos`, moving `pos` past it; U+FFFD for a bad byte.
  static char32_t NextCodepoint(std::string_view text, std::size_t& pos);

 private:
  Font() = default;
  struct Face;
  struct Metrics {
    float ascent = 0;
    float lineHeight = 0;
  };
  int SizeKey(float pixelSize) const;
  const Metrics& MetricsFor(int size);
  bool Rasterise(char32_t codepoint, int size, Glyph& out);
  void ResetAtlas();

  std::unique_ptr<Face> m_face;
  std::unique_ptr<Texture> m_atlas;
  std::unordered_map<std::uint64_t, Glyph> m_glyphs;  // key: size << 32 | code point
  std::unordered_map<int, Metrics> m_metrics;
  std::vector<std::uint64_t> m_missing;  // code points known to have no glyph, per size key
  std::vector<std::uint8_t> m_scratch;   // one glyph's RGBA pixels on their way to the atlas
  int m_faceSize = 0;                    // the pixel size the face is set to now
  int m_penX = 1, m_penY = 1, m_rowHeight = 0;
  unsigned m_epoch = 0;
};

}  // namespace engine
