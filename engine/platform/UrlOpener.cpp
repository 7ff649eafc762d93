/*
 * Hands a web address to SDL, or to a replacement function when one is set, and turns failure into
 * a message naming the address.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL.h>

namespace engine {

namespace {

std::function<bool(const std::string&)>& TestOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

}  // namespace

bool OpenUrl(std::string_view url, std::string& error) {
  // SDL_OpenURL needs a null-terminated string, which a string_view does not promise.
  const std::string address(url);
  if (TestOpener()) {
    if (TestOpener()(address)) return true;
    error = "the address '" + address + "' could not be opened";
    return false;
  }
  if (SDL_OpenURL(address.c_str()) != 0) {
    error = "the address '" + address + "' could not be opened: " + SDL_GetError();
    return false;
  }
  return true;
}

void SetUrlOpenerForTesting(std::function<bool(const std::string& url)> opener) {
  TestOpener() = std::move(opener);
}

}  // namespace engine
