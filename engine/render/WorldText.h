#pragma once

// Private to the render module: the glyph quads of world text labels.

#include <vector>

#include "engine/core/Math.h"
#include "engine/visual/TextLabel.h"

namespace engine {

class Font;

// World-space geometry with a texture: the labels' own vertices, so that kept quads go into the
// frame's buffer in one copy.
using WorldVertex = LabelVertex;

// Appends the glyph quads (two triangles each) of every active world text label; billboards
// face the camera through `cameraRight` / `cameraUp`. Returns the font whose atlas they use, or
// null when there is no font. A label keeps its quads until its text, transform chain, size,
// colour, alignment, the directions it faces or the font's atlas change.
Font* BuildWorldText(std::vector<WorldVertex>& out, Vec3 cameraRight, Vec3 cameraUp);
// The GL name of a font's atlas, uploading new glyphs first.
unsigned FontAtlasName(Font& font);

}  // namespace engine
