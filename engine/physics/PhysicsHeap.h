#pragma once

// The physics library's heap. The library takes and frees small blocks whenever two bodies'
// bounds start or stop overlapping (the collision algorithms of compound shapes, their pair
// caches), which is in most frames of a run. Installed, those blocks come from free lists by
// size class that keep what is freed, so once a run has met its busiest overlaps a step takes
// nothing from the system heap. Blocks above the largest class go to the system heap directly.

#include <cstddef>

namespace engine {

// Routes the physics library's allocations through the recycling heap. Done once, before the
// first physics world makes any of the library's objects; later calls do nothing. The sanitizer
// build leaves the library on the system heap, where its faults stay visible.
void InstallPhysicsHeap();

// Blocks the recycling heap has taken from the system heap so far (for tests).
std::size_t PhysicsHeapSystemBlocks();

}  // namespace engine
