#pragma once

#include <cstdint>

namespace Brindle {

// The application's names for the engine's quality levels (indices into its quality list).
enum class QualityLevelType : std::int32_t {
  Fastest = 0,
  Fast = 1,
  Simple = 2,
  Good = 3,
  Beautiful = 4,
  Fantastic = 5,
};

}  // namespace Brindle
