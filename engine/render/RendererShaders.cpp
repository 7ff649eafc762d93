/*
 * Holds the GLSL text for three vertex and fragment pairs: lit meshes, round particles and
 * textured world-space text. Each vertex stage takes its points to clip space through u_viewProj,
 * and its outputs must match the fragment stage's inputs in name and type or the program will not
 * link. The layout locations are a contract with the vertex arrays that feed them, so both sides
 * must change together.
 */
#include "engine/render/RendererShaders.h"

namespace engine::shaders {

// Locations 3 to 6 are the model matrix's columns, in the order of MeshInstance's floats. Scale
// changes the length of v_normal, so the fragment stage normalises it.
const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  mat3 m = mat3(model);
  // The cofactor matrix turns normals right under non-uniform scale without an inverse.
  v_normal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal;
  v_uv = a_uv;
  v_color = a_color;
  v_world = world.xyz;
  gl_Position = u_viewProj * world;
}
)";

// u_fog holds start, end and a switch that is on above 0.5. With start 10 and end 50, a fragment
// 30 away keeps (50 - 30) / 40 = 0.5 of its lit colour. The 0.0001 floor prevents a division by
// zero when start equals end.
const char* const MeshFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform vec3 u_fog;
uniform vec3 u_fogColor;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, -u_lightDir), 0.0);
  vec4 base = v_color * texture(u_texture, v_uv);
  vec3 lit = base.rgb * (u_ambient + u_lightColor * diffuse);
  if (u_fog.z > 0.5) {
    float d = length(v_world - u_cameraPos);
    float keep = clamp((u_fog.y - d) / max(u_fog.y - u_fog.x, 0.0001), 0.0, 1.0);
    lit = mix(u_fogColor, lit, keep);
  }
  o_color = vec4(lit, base.a);
}
)";

const char* const ParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec3 world = a_centerSize.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_centerSize.w;
  v_corner = a_corner;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Cuts a soft disc from the quad: r doubles the corner distance, so alpha is full up to 0.35 from
// the centre and gone at 0.5.
const char* const ParticleFragment = R"(#version 330 core
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float r = length(v_corner) * 2.0;
  float alpha = v_color.a * (1.0 - smoothstep(0.7, 1.0, r));
  if (alpha <= 0.0) discard;
  o_color = vec4(v_color.rgb, alpha);
}
)";

const char* const WorldTextVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// The discard keeps fully transparent texels from writing depth as well as colour.
const char* const WorldTextFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec4 c = v_color * texture(u_texture, v_uv);
  if (c.a <= 0.0) discard;
  o_color = c;
}
)";

}  // namespace engine::shaders
