#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Texture;

// A picture for UI images: a PNG asset and the part of it to show. Plain value; the pixels are
// loaded on first use and shared by every sprite of the same file.
struct Sprite {
  // Asset path of the PNG ("Assets/Project/UI/Coin.png"), resolved like every asset file; empty
  // for no picture.
  std::string path;
  // The part of the picture, pixels from its bottom-left corner; an empty rectangle is the whole.
  UiRect rect;

  bool IsEmpty() const { return path.empty(); }
  // The shown part's size in pixels (the whole picture's from the file's header); zero when
  // there is no picture or the file cannot be read (logged once per file).
  Vec2 NativeSize() const;
  // Texture coordinates of the shown part: its lower-left and upper-right corners in 0..1.
  void UvRange(Vec2& uvMin, Vec2& uvMax) const;
  // The texture on the current GL context, loaded on first use; null without a picture, a
  // context, or when loading failed (logged once per file).
  const Texture* GetTexture() const;

  friend bool operator==(const Sprite& a, const Sprite& b) {
    return a.path == b.path && a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.width == b.rect.width &&
           a.rect.height == b.rect.height;
  }

  void Reflect(FieldVisitor& v);
};

}  // namespace engine
