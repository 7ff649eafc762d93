#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Image.h"

namespace engine {

// A picture for drawing. Its pixels stay in memory and are uploaded to the GL context on first
// use (and again after a new context or a change). Textures loaded from files are cached by path
// for the whole process; pointers to them stay valid.
class Texture {
 public:
  // The texture of a PNG file; a relative path is taken under Paths::AssetsDir(). Null when the
  // file cannot be read (logged naming the file, once per path).
  static const Texture* Load(const std::filesystem::path& path);
  // A texture made from pixels in memory; the caller owns it.
  static std::unique_ptr<Texture> FromImage(std::string name, Image image);
  // 1 x 1 opaque white, for untextured draws.
  static const Texture& White();

  const std::string& Name() const { return m_name; }
  int Width() const { return m_image.width; }
  int Height() const { return m_image.height; }
  const Image& Pixels() const { return m_image; }
  // Replaces the pixels of a rectangle (fonts add glyphs); they upload on the next use.
  void Update(int x, int y, int width, int height, const std::uint8_t* rgba);
  // Replaces every pixel; the texture may change size.
  void Replace(Image image);
  // Nearest-neighbour sampling instead of linear (pixel art, tests).
  void SetNearest(bool nearest);

  // The GL texture name in the current context, uploading first when needed. Renderer only.
  unsigned GlName() const;

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

 private:
  Texture(std::string name, Image image);
  std::string m_name;
  Image m_image;
  bool m_nearest = false;
  mutable unsigned m_glName = 0;
  mutable unsigned m_glGeneration = 0;  // the context generation m_glName belongs to
  mutable bool m_dirty = true;
  mutable bool m_sizeChanged = true;
  mutable int m_dirtyX0 = 0, m_dirtyY0 = 0, m_dirtyX1 = 0, m_dirtyY1 = 0;
};

}  // namespace engine
