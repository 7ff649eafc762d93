/*
 * Describes a surface to reflection, looks up its texture on demand and hands the material to the
 * current renderer for immediate draws.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/Texture.h"

namespace engine {

void Material::Reflect(FieldVisitor& v) {
  Field(v, "name", name);
  Field(v, "color", color);
  Field(v, "texture", texture);
}

bool Material::SetPass(int pass) const {
  if (pass != 0) {
    Log::Error("Material " + name + ": pass " + std::to_string(pass) + " does not exist (only pass 0)");
    return false;
  }
  Renderer* renderer = Renderer::Current();
  if (renderer == nullptr) {
    Log::Error("Material " + name + ": no renderer to set the pass on");
    return false;
  }
  return renderer->Internals().SetImmediateMaterial(*this);
}

const Texture* Material::GetTexture() const {
  if (texture.empty()) return nullptr;
  if (texture != m_loadedPath) {
    // Recorded before loading, so a null result is remembered too and a failing path is not tried
    // again on each draw.
    m_loadedPath = texture;
    m_loaded = Texture::Load(texture);
  }
  return m_loaded;
}

}  // namespace engine
