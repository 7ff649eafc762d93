#pragma once

// The GLSL sources of the scene renderer's programs (OpenGL 3.3 core), kept apart from the frame
// code that draws with them. Private to the engine's renderer.

namespace engine::shaders {

// Lit meshes, drawn instanced: a model matrix and a colour per instance.
extern const char* const MeshVertex;
extern const char* const MeshFragment;
// Particles.
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
// World-space text labels: glyph quads from the font atlas.
extern const char* const WorldTextVertex;
extern const char* const WorldTextFragment;

}  // namespace engine::shaders
