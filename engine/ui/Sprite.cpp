/*
 * Resolves a sprite's path and pixel rectangle into a texture, a size and texture coordinates. The
 * sprite stores none of these, so each call works them out again through GetTexture.
 */
#include "engine/ui/Sprite.h"

#include "engine/render/Texture.h"
#include "engine/scene/Document.h"

namespace engine {

const Texture* Sprite::GetTexture() const {
  if (path.empty()) return nullptr;
  // The texture cache keeps every picture for the process and logs a failure once per path.
  return Texture::Load(AssetFile(path));
}

Vec2 Sprite::NativeSize() const {
  // A sprite with its own rectangle answers from it alone, without loading the texture.
  if (!rect.IsEmpty()) return rect.Size();
  const Texture* texture = GetTexture();
  if (texture == nullptr) return {};
  return {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

void Sprite::UvRange(Vec2& uvMin, Vec2& uvMax) const {
  uvMin = {0, 0};
  uvMax = {1, 1};
  if (rect.IsEmpty()) return;
  const Texture* texture = GetTexture();
  if (texture == nullptr || texture->Width() <= 0 || texture->Height() <= 0) return;
  const float w = static_cast<float>(texture->Width());
  const float h = static_cast<float>(texture->Height());
  // A part 32 pixels wide at x 64 of a 256-pixel texture spans u 0.25 to 0.375.
  uvMin = {rect.x / w, rect.y / h};
  uvMax = {(rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

void Sprite::Reflect(FieldVisitor& v) {
  Field(v, "path", path);
  Field(v, "rect", rect);
}

}  // namespace engine
