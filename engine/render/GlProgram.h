#pragma once

// Private to the render module: shader programs from source, errors logged with their stage.

#include <string_view>

namespace engine::gl {

// Compiles and links a program; 0 (logged, naming `what`) when either stage fails.
unsigned MakeProgram(std::string_view what, const char* vertexSource, const char* fragmentSource);

}  // namespace engine::gl
