#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace engine {

class Texture;

// A surface: a name (game code finds materials by it), a main colour and an optional texture.
// Document fields: "name", "color", "texture" (a PNG path, relative ones under the assets folder).
class Material {
 public:
  std::string name;
  Color color = Color::White();
  std::string texture;

  void Reflect(FieldVisitor& v);

  // Makes this material the one immediate draws use (Graphics::DrawMeshNow) on the current
  // renderer: its shader, colour and texture. Only pass 0 exists. False (logged) without a
  // renderer or for another pass; outside a camera's rendering the draws that follow are ignored.
  bool SetPass(int pass) const;
  // The loaded texture, or null when there is none or it failed to load (logged once). The
  // lookup is remembered until `texture` changes, so drawing does not search the cache.
  const Texture* GetTexture() const;

 private:
  mutable const Texture* m_loaded = nullptr;
  mutable std::string m_loadedPath;  // the `texture` m_loaded was looked up for
};

}  // namespace engine
