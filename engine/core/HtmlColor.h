#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// Parses an HTML hexadecimal colour: "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA", hex digits of
// either case; a one-digit channel is doubled ("#F80" is "#FF8800"), a missing alpha is opaque.
// Returns false for anything else (no "#", other lengths, non-hex characters, surrounding
// spaces) and then sets `out` to opaque black, so a rejected colour is always the same one.
bool TryParseHtmlColor(std::string_view text, Color& out);

}  // namespace engine
