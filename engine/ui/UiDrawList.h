#pragma once

// Internal to the UI module: every drawable graphic of the current world in drawing order, with
// the canvas group state and the raycaster that apply to it. Painting walks it forwards, pointer
// raycasts backwards, so both agree on what is on top.

#include <vector>

namespace engine {

class Graphic;
class GraphicRaycaster;

struct UiDrawItem {
  Graphic* graphic = nullptr;
  float alpha = 1.0f;                     // product of the canvas groups above
  bool interactable = true;               // every group above is interactable
  bool blocksRaycasts = true;             // every group above blocks raycasts
  GraphicRaycaster* raycaster = nullptr;  // the nearest enabled raycaster above, null if none
};

// Replaces `out` with the graphics of every active sorting canvas, back to front.
void CollectUiDrawList(std::vector<UiDrawItem>& out);
// The same list, kept and collected again only when the scenes' structure, a canvas's sorting or
// a canvas group changed (uistate::DrawOrderGeneration). Valid until the next call.
const std::vector<UiDrawItem>& CurrentUiDrawList();

}  // namespace engine
