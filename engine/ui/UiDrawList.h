#pragma once

// Internal to the UI module: every drawable graphic of the current world in drawing order, with
// the canvas group state and the raycaster that apply to it. Painting walks it forwards, pointer
// raycasts backwards, so both agree on what is on top.

#include <cstdint>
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
  std::uint32_t alphaScope = 0;           // where its alpha comes from (internal to the list)
};

// The graphics of every active sorting canvas, back to front. Kept between calls: collected
// again only when the scenes' structure, a canvas's sorting or a canvas group's settings changed
// (uistate::DrawOrderGeneration), and only the alphas worked out again when just a group's alpha
// did (a fading form). Valid until the next call.
const std::vector<UiDrawItem>& CurrentUiDrawList();

}  // namespace engine
