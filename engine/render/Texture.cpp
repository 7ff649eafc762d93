/*
 * Keeps pictures in memory and mirrors them into GL textures lazily. Changes to the pixels or the
 * filter touch only memory and set flags; GlName() later reads those flags and uploads either the
 * whole picture or just the changed rectangle. Because the pixels are kept, a texture can be
 * rebuilt when the context generation changes. File textures belong to a process-wide cache, while
 * those made from an image belong to the caller.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

namespace {
// Holding each texture by pointer keeps its address fixed when the map rehashes, which the raw
// pointers given out by Load() depend on. A null entry marks a path that failed.
std::unordered_map<std::string, std::unique_ptr<Texture>>& Cache() {
  static std::unordered_map<std::string, std::unique_ptr<Texture>> cache;
  return cache;
}
}  // namespace

Texture::Texture(std::string name, Image image) : m_name(std::move(name)), m_image(std::move(image)) {}

Texture::~Texture() {
  // A name from an earlier context generation may now denote another texture, so it is deleted
  // only while its own generation is current.
  if (m_glName != 0 && m_glGeneration == GraphicsContext::Generation()) glDeleteTextures(1, &m_glName);
}

const Texture* Texture::Load(const std::filesystem::path& path) {
  const std::filesystem::path full = path.is_relative() ? Paths::AssetsDir() / path : path;
  // Normalising lets different spellings share one entry: "a/../b.png" and "b.png" give the same
  // key.
  const std::string key = full.lexically_normal().string();
  auto& cache = Cache();
  if (auto found = cache.find(key); found != cache.end()) return found->second.get();
  // Read through the asset source, so that in package mode the pictures come from the package.
  Image image;
  std::unique_ptr<Texture> texture;
  std::string error;
  if (const std::optional<std::string> bytes = ReadAssetFile(full, error); !bytes) {
    Log::Error("PNG: cannot read " + key + ": " + error);
  } else if (DecodePng(*bytes, key, image)) {  // DecodePng logs failures
    // The constructor is private, so std::make_unique could not call it.
    texture.reset(new Texture(key, std::move(image)));
  }
  // Taken before the move below, which leaves `texture` null.
  const Texture* result = texture.get();
  cache.emplace(key, std::move(texture));  // a failure is remembered too, so it is logged once
  return result;
}

std::unique_ptr<Texture> Texture::FromImage(std::string name, Image image) {
  // Four bytes per pixel: 2 x 3 needs 24. Negative sides count as zero, so they cannot wrap to
  // huge unsigned sizes.
  if (image.rgba.size() != static_cast<std::size_t>(std::max(image.width, 0)) *
                               static_cast<std::size_t>(std::max(image.height, 0)) * 4) {
    Log::Error("Texture " + name + ": the pixels do not match the size " + std::to_string(image.width) +
               " x " + std::to_string(image.height) + "; made empty");
    image = Image{};
  }
  return std::unique_ptr<Texture>(new Texture(std::move(name), std::move(image)));
}

const Texture& Texture::White() {
  static const std::unique_ptr<Texture> white = FromImage("white", Image{1, 1, {255, 255, 255, 255}});
  return *white;
}

void Texture::Update(int x, int y, int width, int height, const std::uint8_t* rgba) {
  // Clip to the picture: a glyph at the atlas edge must not write past it.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, m_image.width), y1 = std::min(y + height, m_image.height);
  if (x0 >= x1 || y0 >= y1 || rgba == nullptr) return;
  for (int row = y0; row < y1; ++row) {
    // The source keeps its unclipped width as row stride. With x = -2 and width = 8, x0 is 0, so
    // each row skips 2 source pixels and copies the other 6.
    const std::uint8_t* from = rgba + (static_cast<std::size_t>(row - y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x0 - x)) *
                                          4;
    std::uint8_t* to =
        m_image.rgba.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(m_image.width) +
                               static_cast<std::size_t>(x0)) *
                                  4;
    std::memcpy(to, from, static_cast<std::size_t>(x1 - x0) * 4);
  }
  // Several updates before an upload grow one bounding rectangle, which may also cover unchanged
  // pixels between them.
  if (!m_dirty) {
    m_dirtyX0 = x0, m_dirtyY0 = y0, m_dirtyX1 = x1, m_dirtyY1 = y1;
  } else {
    m_dirtyX0 = std::min(m_dirtyX0, x0), m_dirtyY0 = std::min(m_dirtyY0, y0);
    m_dirtyX1 = std::max(m_dirtyX1, x1), m_dirtyY1 = std::max(m_dirtyY1, y1);
  }
  m_dirty = true;
}

void Texture::Replace(Image image) {
  m_image = std::move(image);
  m_dirty = true;
  // Forces a full upload even at an equal size, so the dirty rectangle left from the old picture
  // is not used.
  m_sizeChanged = true;
}

void Texture::SetNearest(bool nearest) {
  if (m_nearest == nearest) return;
  m_nearest = nearest;
  m_sizeChanged = true;  // re-made with the new filter on the next use
  m_dirty = true;
}

unsigned Texture::GlName() const {
  const unsigned generation = GraphicsContext::Generation();
  // Without a context the flags stay set, so the upload waits for a later call.
  if (generation == 0) return 0;
  if (m_glGeneration != generation || m_glName == 0) {
    m_glName = 0;  // a name of another context is not ours to delete here
    glGenTextures(1, &m_glName);
    m_glGeneration = generation;
    // The new name has no storage yet, so a partial upload would fail.
    m_sizeChanged = true;
  }
  if (!m_dirty && !m_sizeChanged) return m_glName;
  glBindTexture(GL_TEXTURE_2D, m_glName);
  // Rows are read as tightly packed, with no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (m_sizeChanged) {
    const GLint filter = m_nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An empty picture becomes one transparent texel, so the texture is still complete and can be
    // sampled.
    const bool empty = m_image.Empty();
    const std::uint8_t blank[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, empty ? 1 : m_image.width, empty ? 1 : m_image.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, empty ? blank : m_image.rgba.data());
  } else {
    // Rows of the rectangle lie a full picture width apart in memory, so GL must step by that
    // width rather than the rectangle's.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, m_image.width);
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, m_dirtyX0, m_dirtyY0, m_dirtyX1 - m_dirtyX0, m_dirtyY1 - m_dirtyY0, GL_RGBA,
        GL_UNSIGNED_BYTE,
        m_image.rgba.data() + (static_cast<std::size_t>(m_dirtyY0) * static_cast<std::size_t>(m_image.width) +
                               static_cast<std::size_t>(m_dirtyX0)) *
                                  4);
    // Row length is context-wide state; left set, it would skew later uploads of other widths.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  m_dirty = false;
  m_sizeChanged = false;
  return m_glName;
}

}  // namespace engine
