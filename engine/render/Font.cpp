/*
 * Loads a font through FreeType and renders glyphs on first request into one shared atlas texture,
 * from which text is drawn as quads. GetGlyph looks in the cache first and otherwise has Rasterise
 * place the bitmap, filling the atlas left to right in rows. When no row is left the atlas is
 * wiped and the cache with it. Sizes are whole pixels throughout, and the face holds one size at a
 * time, so the code tracks which is set.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr int AtlasSize = 1024;
constexpr int MaxPixelSize = 256;
constexpr char32_t Replacement = 0xFFFD;
}  // namespace

struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face belongs to the library, so it must be released first. The null checks cover a Load
  // that stopped halfway.
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

std::unique_ptr<Font> Font::Load(const std::filesystem::path& path) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) {
    Log::Error("Font: cannot start FreeType to read " + path.string());
    return nullptr;
  }
  if (FT_New_Face(face->library, path.string().c_str(), 0, &face->face) != 0) {
    Log::Error("Font: cannot read " + path.string() + " (missing, or not a font file)");
    return nullptr;
  }
  if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0) {
    Log::Error("Font: " + path.string() + " has no Unicode character map");
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->m_face = std::move(face);
  font->ResetAtlas();
  // ResetAtlas has just raised the epoch to 1; setting it back makes the first atlas epoch 0, and
  // later resets count up from there.
  font->m_epoch = 0;
  return font;
}

Font* Font::Default() {
  static const std::unique_ptr<Font> font = [] {
    const std::filesystem::path path = Paths::AssetsDir() / "Fonts" / "brindle-ui.ttf";
    return Load(path);  // Load logs the failure, once, as this runs once
  }();
  return font.get();
}

Font::~Font() = default;

// Nearby sizes share one set of glyphs: 12.4 becomes 12, 12.6 becomes 13, and 300 is held to 256.
int Font::SizeKey(float pixelSize) const {
  if (!(pixelSize >= 1.0f)) return 1;  // NaN and tiny sizes draw at one pixel
  return std::min(static_cast<int>(std::lround(pixelSize)), MaxPixelSize);
}

const Font::Metrics& Font::MetricsFor(int size) {
  auto found = m_metrics.find(size);
  if (found != m_metrics.end()) return found->second;
  if (m_faceSize != size) {
    FT_Set_Pixel_Sizes(m_face->face, 0, static_cast<FT_UInt>(size));
    m_faceSize = size;
  }
  const FT_Size_Metrics& fm = m_face->face->size->metrics;
  Metrics metrics;
  // FreeType gives these in 64ths of a pixel: 832 means 13 pixels.
  metrics.ascent = static_cast<float>(fm.ascender) / 64.0f;
  metrics.lineHeight = static_cast<float>(fm.height) / 64.0f;
  if (metrics.lineHeight <= 0) metrics.lineHeight = static_cast<float>(size);
  return m_metrics.emplace(size, metrics).first->second;
}

float Font::LineHeight(float pixelSize) {
  return MetricsFor(SizeKey(pixelSize)).lineHeight;
}

float Font::Ascent(float pixelSize) {
  return MetricsFor(SizeKey(pixelSize)).ascent;
}

// The texture object is kept and only its contents replaced, so references from Atlas() stay
// usable. Clearing m_glyphs ends every Glyph pointer handed out before, and positions in the old
// atlas no longer hold. Codepoints known to be missing stay in m_missing.
void Font::ResetAtlas() {
  Image blank{AtlasSize, AtlasSize,
              std::vector<std::uint8_t>(static_cast<std::size_t>(AtlasSize) * AtlasSize * 4, 0)};
  // White with no coverage, so filtering at glyph edges blends toward white, not black.
  for (std::size_t i = 0; i < blank.rgba.size(); i += 4)
    blank.rgba[i] = blank.rgba[i + 1] = blank.rgba[i + 2] = 255;
  if (m_atlas == nullptr) {
    m_atlas = Texture::FromImage("font atlas", std::move(blank));
  } else {
    m_atlas->Replace(std::move(blank));
  }
  m_glyphs.clear();
  m_penX = 1;
  m_penY = 1;
  m_rowHeight = 0;
  ++m_epoch;
}

bool Font::Rasterise(char32_t codepoint, int size, Glyph& out) {
  FT_Face face = m_face->face;
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  // Index 0 is FreeType's answer for a character the font does not have.
  if (index == 0) return false;
  if (m_faceSize != size) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    m_faceSize = size;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  out.advance = static_cast<float>(slot->advance.x) / 64.0f;
  out.bearingX = static_cast<float>(slot->bitmap_left);
  out.bearingY = static_cast<float>(slot->bitmap_top);
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  // A blank such as a space takes no atlas room but still succeeds, since its advance is needed.
  if (out.width == 0 || out.height == 0) {
    out.width = out.height = 0;
    return true;
  }
  // One free pixel is needed on each side. This is checked before any placing, because a glyph too
  // big for an empty atlas would not fit after a reset either.
  if (out.width + 2 > AtlasSize || out.height + 2 > AtlasSize) return false;
  // At pen 1000 a glyph 30 wide would need 1031 of 1024 columns, so it moves below the tallest
  // glyph of the current row.
  if (m_penX + out.width + 1 > AtlasSize) {  // next shelf
    m_penX = 1;
    m_penY += m_rowHeight + 1;
    m_rowHeight = 0;
  }
  if (m_penY + out.height + 1 > AtlasSize) {
    // Full: start over with the glyphs asked for from now on (earlier ones come back on demand).
    Log::Warning("Font: the glyph atlas is full; starting it over");
    ResetAtlas();
  }
  m_scratch.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    // Rows are stepped by pitch, as FreeType may pad them beyond the visible width. Coverage goes
    // to alpha and the colour stays white, so the vertex colour tints the text.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < out.width; ++x) {
      std::uint8_t* px =
          m_scratch.data() +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) *
              4;
      px[0] = px[1] = px[2] = 255;
      px[3] = row[x];
    }
  }
  m_atlas->Update(m_penX, m_penY, out.width, out.height, m_scratch.data());
  const float inv = 1.0f / static_cast<float>(AtlasSize);
  // A glyph 10 wide at pen 1 spans u from 1/1024 to 11/1024, and the pen moves to 12, leaving a
  // free column that keeps filtering from picking up its neighbour.
  out.uv0 = {static_cast<float>(m_penX) * inv, static_cast<float>(m_penY) * inv};
  out.uv1 = {static_cast<float>(m_penX + out.width) * inv, static_cast<float>(m_penY + out.height) * inv};
  m_penX += out.width + 1;
  m_rowHeight = std::max(m_rowHeight, out.height);
  return true;
}

const Glyph* Font::GetGlyph(char32_t codepoint, float pixelSize) {
  const int size = SizeKey(pixelSize);
  // Size goes in the upper 32 bits and the codepoint in the lower: 'A' at 16 pixels is
  // 0x1000000041.
  const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | codepoint;
  if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return &found->second;
  if (std::find(m_missing.begin(), m_missing.end(), key) != m_missing.end()) return nullptr;
  Glyph glyph;
  // The glyph is stored only after Rasterise returns, since a full atlas makes it clear m_glyphs.
  // Failures are remembered so that they are not tried again.
  if (!Rasterise(codepoint, size, glyph)) {
    m_missing.push_back(key);
    return nullptr;
  }
  return &m_glyphs.emplace(key, glyph).first->second;
}

// Width is that of the widest line. Empty text measures zero wide and one line high. Measuring
// also puts the glyphs in the atlas.
Vec2 Font::MeasureText(std::string_view utf8, float pixelSize) {
  float widest = 0;
  float line = 0;
  int lines = 1;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t c = NextCodepoint(utf8, pos);
    if (c == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    if (const Glyph* g = GetGlyph(c, pixelSize)) line += std::round(g->advance);
  }
  widest = std::max(widest, line);
  return {widest, LineHeight(pixelSize) * static_cast<float>(lines)};
}

// Needs pos inside the text, and moves it by at least one byte, so callers' loops end. The bytes
// C3 A9 give (3 << 6) | 0x29 = 0xE9.
char32_t Font::NextCodepoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    ++pos;
    return Replacement;
  }
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;  // cut short at the end of the text
    return Replacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
      // possible start.
      ++pos;
      return Replacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // From here the whole sequence is used up, so a rejected one such as C0 80 yields a single
  // replacement character.
  pos += static_cast<std::size_t>(extra) + 1;
  // Overlong forms, UTF-16 surrogates and values past Unicode are not characters.
  if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return Replacement;
  return c;
}

}  // namespace engine
