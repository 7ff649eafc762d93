#pragma once

// Internal to the UI module: what the interface keeps between frames depends on, counted, so
// that a frame in which none of it changed reuses the rectangles, the layout and the draw order
// instead of working them out again.

#include <cstdint>

namespace engine::uistate {

// A field that a rectangle's size depends on changed (anchors, pivot, size, a scaler's
// settings, which canvas is a root).
void LayoutChanged();
// A canvas's sorting or a canvas group's settings other than its alpha changed.
void DrawOrderChanged();
// A canvas group's alpha changed.
void GroupAlphaChanged();

// Changes whenever anything the rectangles' sizes depend on may have: LayoutChanged, the
// scenes' structure (SceneObject::StructureVersion) or the screen size.
std::uint64_t LayoutGeneration();
// Changes whenever the draw list may have: DrawOrderChanged or the scenes' structure.
std::uint64_t DrawOrderGeneration();
// Changes whenever a canvas group's alpha did.
std::uint64_t GroupAlphaGeneration();

}  // namespace engine::uistate
