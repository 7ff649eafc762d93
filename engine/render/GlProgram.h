#pragma once

// Private to the render module: shader programs from source, errors logged with their stage.

#include <cstddef>
#include <string_view>

namespace engine::gl {

// Compiles and links a program; 0 (logged, naming `what`) when either stage fails.
unsigned MakeProgram(std::string_view what, const char* vertexSource, const char* fragmentSource);

// A byte offset into the bound buffer, in the pointer form GL's attribute calls take.
inline const void* BufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's own idiom
}

}  // namespace engine::gl
