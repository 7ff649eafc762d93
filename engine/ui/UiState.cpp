#include "engine/ui/UiState.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"

namespace engine::uistate {
namespace {

// Main thread only, as the interface is.
std::uint64_t s_layoutChanges = 0;
std::uint64_t s_drawOrderChanges = 0;
std::uint64_t s_groupAlphaChanges = 0;

// A generation is a number that moves on whenever one of its inputs differs from the last time
// it was asked for.
struct Generation {
  std::uint64_t value = 1;
  std::uint64_t changes = 0;
  std::uint64_t structure = 0;
  int width = -1;
  int height = -1;
};
Generation s_layout;
Generation s_drawOrder;

}  // namespace

void LayoutChanged() {
  ++s_layoutChanges;
}

void DrawOrderChanged() {
  ++s_drawOrderChanges;
}

void GroupAlphaChanged() {
  ++s_groupAlphaChanges;
}

std::uint64_t GroupAlphaGeneration() {
  return s_groupAlphaChanges;
}

std::uint64_t LayoutGeneration() {
  const std::uint64_t structure = SceneObject::StructureVersion();
  const int width = Input::ScreenWidth();
  const int height = Input::ScreenHeight();
  Generation& g = s_layout;
  if (g.changes != s_layoutChanges || g.structure != structure || g.width != width || g.height != height) {
    g.changes = s_layoutChanges;
    g.structure = structure;
    g.width = width;
    g.height = height;
    ++g.value;
  }
  return g.value;
}

std::uint64_t DrawOrderGeneration() {
  const std::uint64_t structure = SceneObject::StructureVersion();
  Generation& g = s_drawOrder;
  if (g.changes != s_drawOrderChanges || g.structure != structure) {
    g.changes = s_drawOrderChanges;
    g.structure = structure;
    ++g.value;
  }
  return g.value;
}

}  // namespace engine::uistate
