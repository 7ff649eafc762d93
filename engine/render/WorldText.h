#pragma once

// Private to the render module: the glyph quads of world text labels.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Font;

// World-space geometry with a texture.
struct WorldVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

// Appends the glyph quads (two triangles each) of every active world text label; billboards
// face the camera through `cameraRight` / `cameraUp`. Returns the font whose atlas they use, or
// null when there is no font.
Font* BuildWorldText(std::vector<WorldVertex>& out, Vec3 cameraRight, Vec3 cameraUp);
// The GL name of a font's atlas, uploading new glyphs first.
unsigned FontAtlasName(Font& font);

}  // namespace engine
