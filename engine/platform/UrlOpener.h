#pragma once

// Opens a web address in the system's browser (or the store app it belongs to) through SDL's URL
// opener: the address is handed over as one argument, never through a shell.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// False with `error` (naming the address) when the system could not open it.
bool OpenUrl(std::string_view url, std::string& error);

// Tests put a recorder in place of the system's opener; an empty function puts it back.
void SetUrlOpenerForTesting(std::function<bool(const std::string& url)> opener);

}  // namespace engine
