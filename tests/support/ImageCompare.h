#pragma once

// Comparing drawn pictures in the tests that look at what the game shows.

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/render/Image.h"

namespace testsupport {

// The share of pixels that differ clearly (summed channel difference over 30) between two
// pictures of one size; 0 for empty pictures.
inline double ShareChanged(const engine::Image& a, const engine::Image& b) {
  std::size_t changed = 0;
  const std::size_t pixels = std::min(a.rgba.size(), b.rgba.size()) / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    int delta = 0;
    for (int c = 0; c < 3; ++c) delta += std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
    changed += delta > 30 ? 1 : 0;
  }
  return pixels == 0 ? 0.0 : static_cast<double>(changed) / static_cast<double>(pixels);
}

}  // namespace testsupport
