#pragma once

#include <cstdint>

namespace engine {

// The keys the game reads: the arrows and A / D steer on a desktop keyboard.
enum class Key : std::uint8_t { Left, Right, A, D };

}  // namespace engine
