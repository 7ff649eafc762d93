/*
 * Colours a level from its table row. OnInit stores the row, lets the installed entity code
 * register on the owner object, then paints grass, track and trees. Grass and track both go
 * through ColourPlane, which asks GradualColor for the blend at the player's current progress and
 * writes it to the plane's first material. Trees take one fixed colour. A colour that cannot be
 * parsed leaves the existing one in place.
 */
#include "game/flow/LevelController.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/HtmlColor.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/flow/BattleObjRoot.h"
#include "game/flow/LevelEntities.h"
#include "game/flow/LevelManager.h"

namespace Brindle {
namespace {

constexpr std::string_view TreeMaterialPrefix = "Tree 1";

}  // namespace

void LevelController::OnInit(const DRLevel& config) {
  // Stored first because the three colour methods below read the row from m_levelConfig.
  m_levelConfig = config;
  // Allows the last-stop warning once per initialisation, however often the planes are recoloured.
  m_warnedLastStop = false;
  if (const LevelEntities& entities = LevelEntities::Installed(); entities.Register)
    entities.Register(Owner());
  LevelGrassGraduallyColor();
  LevelPlaneGraduallyColor();
  ChengeTrees();
}

void LevelController::OnDispose() {
  if (engine::World* world = Owner().GetWorld()) world->Destroy(Owner());
}

float LevelController::PlayerProgress() const {
  const LevelEntities& entities = LevelEntities::Installed();
  // Without an installed callback the progress is 0, which normally selects the first colour stop.
  return entities.PlayerProgress ? entities.PlayerProgress() : 0.0f;
}

// Finds the segment that `progress` falls in and blends its two end stops. With three stops and
// Distance 7 a segment is 3 units: progress 4 gives index 1 and t = 1/3, so two thirds of stop 1
// and one third of stop 2. From progress 6 on, the last stop applies. An empty result means the
// plane should keep its colour.
std::optional<engine::Color> LevelController::GradualColor(const std::vector<std::string>& stops,
                                                           int distance, float progress,
                                                           std::string_view column) {
  if (stops.empty()) return std::nullopt;
  auto parse = [&](std::size_t index) -> std::optional<engine::Color> {
    engine::Color color;
    if (engine::TryParseHtmlColor("#" + stops[index], color)) return color;
    engine::Log::Warning("LevelController: level " + std::to_string(Id()) + " " + std::string(column) +
                         " stop " + std::to_string(index) + " \"" + stops[index] +
                         "\" is no colour; the plane keeps its colour");
    return std::nullopt;
  };
  // The first stop is parsed whatever the progress, so a bad first stop leaves the plane
  // uncoloured for the whole level. A single stop is used as a constant colour.
  std::optional<engine::Color> result = parse(0);
  if (!result || stops.size() < 2) return result;

  const std::size_t last = stops.size() - 1;
  // Integer division as the level data intends it: Distance 7 over three stops is 3 per segment.
  const int segmentUnits = distance / static_cast<int>(last);
  // Written as a negated comparison so that a NaN progress also takes this branch; `progress < 0`
  // would let it through to the index conversion.
  if (segmentUnits < 1 || !(progress >= 0.0f)) {
    // Dividing by a zero segment or indexing by a negative one is meaningless: the last stop.
    if (!m_warnedLastStop) {
      m_warnedLastStop = true;
      engine::Log::Warning("LevelController: level " + std::to_string(Id()) + " has a segment of " +
                           std::to_string(segmentUnits) + " units (Distance " + std::to_string(distance) +
                           ") at progress " + std::to_string(progress) + "; its planes take the last stop");
    }
    return parse(last);
  }
  const float segment = static_cast<float>(segmentUnits);
  // Compared as a float first: a huge progress must not overflow the index.
  const float k = std::floor(progress / segment);
  if (k >= static_cast<float>(last)) return parse(last);
  // k is below `last` here, so index + 1 is still a valid stop.
  const auto index = static_cast<std::size_t>(k);
  const float t = std::fmod(progress, segment) / segment;
  const std::optional<engine::Color> from = parse(index);
  const std::optional<engine::Color> to = parse(index + 1);
  if (!from || !to) return std::nullopt;
  return engine::Color{from->r * (1.0f - t) + to->r * t, from->g * (1.0f - t) + to->g * t,
                       from->b * (1.0f - t) + to->b * t, from->a * (1.0f - t) + to->a * t};
}

void LevelController::ColourPlane(const std::vector<std::string>& stops, engine::SceneObject* plane,
                                  std::string_view planeName, std::string_view column) {
  if (stops.empty()) return;
  // The colour is worked out before the plane is checked, so bad stops are reported even when the
  // plane is missing.
  const std::optional<engine::Color> color =
      GradualColor(stops, m_levelConfig.Distance(), PlayerProgress(), column);
  if (!color) return;
  if (plane == nullptr) {
    engine::Log::Error("LevelController: the battle scene has no " + std::string(planeName) +
                       "; it keeps no level colour");
    return;
  }
  auto* renderer = plane->GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr || renderer->Materials().empty()) {
    engine::Log::Error("LevelController: " + std::string(planeName) + " has no material to colour");
    return;
  }
  renderer->Materials().front().color = *color;
}

void LevelController::LevelGrassGraduallyColor() {
  const LevelManager* levels = LevelManager::Instance();
  // Without a LevelManager the plane is null, which ColourPlane reports as an error once it has a
  // colour.
  ColourPlane(m_levelConfig.GrassGradual(), levels != nullptr ? levels->SceneGrass() : nullptr,
              LevelManager::GrassName, "GrassGradual");
}

void LevelController::LevelPlaneGraduallyColor() {
  const LevelManager* levels = LevelManager::Instance();
  ColourPlane(m_levelConfig.TrackGradual(), levels != nullptr ? levels->ScenePlane() : nullptr,
              LevelManager::PlaneName, "TrackGradual");
}

void LevelController::ChengeTrees() {
  const BattleObjRoot* root = BattleObjRoot::Instance();
  if (root == nullptr) return;
  engine::Color color;
  if (!engine::TryParseHtmlColor("#" + m_levelConfig.TreeColor(), color)) {
    // A level without trees may leave TreeColor empty or invalid without a warning.
    if (!root->Trees().empty()) {
      engine::Log::Warning("LevelController: level " + std::to_string(Id()) + " TreeColor \"" +
                           m_levelConfig.TreeColor() + "\" is no colour; the trees keep theirs");
    }
    return;
  }
  std::vector<engine::MeshRenderer*> renderers;
  for (const engine::Handle<engine::SceneObject>& tree : root->Trees()) {
    const engine::SceneObject* object = tree.Get();
    // A tree whose handle no longer resolves is skipped.
    if (object == nullptr) continue;
    // The vector is reused between trees and emptied so that one tree's renderers are not carried
    // over to the next.
    renderers.clear();
    object->GetComponentsInChildren(renderers);
    for (engine::MeshRenderer* renderer : renderers) {
      for (engine::Material& material : renderer->Materials()) {
        // Matching by prefix accepts names with a suffix, such as "Tree 1 (Instance)". Only the
        // first match in each renderer is coloured; its other materials stay as they are.
        if (material.name.starts_with(TreeMaterialPrefix)) {
          material.color = color;
          break;
        }
      }
    }
  }
}

}  // namespace Brindle
