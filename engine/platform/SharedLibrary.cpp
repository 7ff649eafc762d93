/*
 * Loads a library through SDL and looks up its functions by name. The handle stays open until
 * destruction, so functions bound from it must not be called afterwards.
 */
#include "engine/platform/SharedLibrary.h"

#include <SDL.h>

namespace engine {

SharedLibrary::~SharedLibrary() {
  if (m_handle != nullptr) SDL_UnloadObject(m_handle);
}

bool SharedLibrary::Open(std::initializer_list<const char*> names, std::string& error) {
  if (m_handle != nullptr) return true;
  std::string tried;
  for (const char* name : names) {
    m_handle = SDL_LoadObject(name);
    if (m_handle != nullptr) {
      m_name = name;
      return true;
    }
    if (!tried.empty()) tried += ", ";
    tried += name;
  }
  error = "cannot load " + tried + ": " + SDL_GetError();
  return false;
}

bool SharedLibrary::BindOne(void** out, const char* name, std::string& error) {
  *out = m_handle != nullptr ? SDL_LoadFunction(m_handle, name) : nullptr;
  // Bind stops calling this after the first failure, leaving the remaining function pointers as
  // they were.
  if (*out != nullptr) return true;
  error = m_name + " has no " + name;
  return false;
}

}  // namespace engine
