#pragma once

// What can be read from a sound file's headers without decoding it.

#include <optional>
#include <string_view>

namespace engine {

// The length in seconds of a wav file (from its format and data chunks) or an mp3 file (the sum
// of its frames, an encoder's info frame excluded); nothing for other or damaged bytes.
std::optional<float> ReadClipLength(std::string_view bytes);

}  // namespace engine
