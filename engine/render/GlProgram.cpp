/*
 * Turns GLSL source into a linked program: each stage is compiled on its own, then both are
 * linked, and a failure at either point is logged with the driver's message and becomes 0. GL
 * objects made before a failure are deleted on the way out, so a caller that gets 0 has nothing to
 * release, while one that gets a program owns it.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {
GLuint Compile(std::string_view what, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_FALSE) {
    char text[2048] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    Log::Error(std::string("Renderer: the ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader of " + std::string(what) + " does not compile: " + text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

unsigned MakeProgram(std::string_view what, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = Compile(what, GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(what, GL_FRAGMENT_SHADER, fragmentSource);
  // Tested only after both stages have been compiled, so one call reports the errors of both.
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked here; GL frees it once the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_FALSE) {
    char text[2048] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    Log::Error("Renderer: the program " + std::string(what) + " does not link: " + text);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace engine::gl
