#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace TovikFrameWork {
class TweenPosition;
}

namespace Brindle {

// The follow camera of a run, on the rig object that the main scene places. Three transforms
// work together: the rig (this component's object) follows the target in world space, laterally
// with smoothing and forward at a speed that tracks the player's; the distance transform (`pos`)
// sits behind the rig at local z = -distance and eases toward the distance of the speed level; the
// view transform (the shake tween's object) carries the camera, is aimed at the target after
// every frame's updates and is jiggled by the tween while a shake is on. World units and seconds;
// tuning is read from the settings asset at each use. Main thread only.
class BattleCamera : public engine::Component {
 public:
  BattleCamera();
  ~BattleCamera() override;

  // The first camera that started and is still there, or null. When it goes, the next one that
  // started and is still there takes its place.
  static BattleCamera* Instance();

  // Editor fields: the followed and watched object (the player), the shake tween (its object is
  // the view transform) and the distance transform. The scene owns all three.
  engine::Handle<engine::SceneObject> Target;
  engine::Handle<TovikFrameWork::TweenPosition> shakeTween;  // NOLINT(readability-identifier-naming)
  engine::Handle<engine::SceneObject> pos;                   // NOLINT(readability-identifier-naming)
  // The view transform's rest local position, taken at start and restored when a shake stops.
  engine::Vec3 sourcePos{};  // NOLINT(readability-identifier-naming)
  // The distance the distance transform eases toward (world units, positive).
  float TargetPos = 0.0f;

  void Reflect(engine::FieldVisitor& v) override;

  // On: enables and plays the shake tween. Off: stops it and puts the view back at sourcePos.
  void Shake(bool isShake);
  // Chooses speed level `Level` (a level past the last entry of AngleLevels is the last): with
  // `isNow` the distance transform jumps to that level's distance; the level's target distance
  // is then taken unless its AngleLevels entry is exactly 0. `speed` moves nothing.
  void AngleRotation(int Level, float speed, bool isNow);
  // TargetPos = `targetPos`, unless `target` is exactly 0.
  void AngleRotation(float target, float targetPos, float speed);
  // The rig jumps to the target's world position.
  void Reset();

  // The rig's forward follow speed (world units per second): it never drops below the fastest
  // player speed up to 140 seen while this camera lives, above that it is 0.9 × the player's.
  float CameraSpeed() const { return m_cameraSpeed; }

  // Registers the first camera, takes the view's rest position and the authored distance, and
  // switches the shake off.
  void OnStarted() override;
  void FixedTick() override;
  void LateTick() override;

 private:
  engine::Transform* ViewTransform() const;
  void EaseDistance(float dt);
  void Follow(float dt);

  // Every camera that started, in order; the ones gone are dropped as Instance meets them.
  static std::vector<engine::Handle<BattleCamera>>& Started();

  float m_cameraSpeed = 0.0f;
};

}  // namespace Brindle
