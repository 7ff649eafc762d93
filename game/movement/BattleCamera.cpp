#include "game/movement/BattleCamera.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "framework/TweenPosition.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/GameMaster.h"

namespace Brindle {
namespace {

using engine::Vec3;

// Closer than this, the rig's x snaps onto the target's.
constexpr float LateralSnap = 0.05f;
// Up to this forward speed the rig keeps pace with the player; above it, it falls behind.
constexpr float FullPaceSpeed = 140.0f;
constexpr float FastPaceShare = 0.9f;

}  // namespace

BattleCamera::BattleCamera() = default;
BattleCamera::~BattleCamera() = default;

std::vector<engine::Handle<BattleCamera>>& BattleCamera::Started() {
  static std::vector<engine::Handle<BattleCamera>> started;
  return started;
}

BattleCamera* BattleCamera::Instance() {
  std::vector<engine::Handle<BattleCamera>>& started = Started();
  while (!started.empty() && !started.front()) started.erase(started.begin());
  return started.empty() ? nullptr : started.front().Get();
}

void BattleCamera::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "Target", Target);
  engine::Field(v, "shakeTween", shakeTween);
  engine::Field(v, "pos", pos);
}

engine::Transform* BattleCamera::ViewTransform() const {
  TovikFrameWork::TweenPosition* tween = shakeTween.Get();
  return tween != nullptr ? &tween->GetTransform() : nullptr;
}

void BattleCamera::OnStarted() {
  // The first one wins; the others wait in line, so that a rig placed while another is still
  // there (a scene replacing another) becomes the camera once the older one is gone.
  Started().push_back(this);
  if (TovikFrameWork::TweenPosition* tween = shakeTween.Get()) {
    sourcePos = tween->GetTransform().LocalPosition();
    // The shake is off until one is asked for. A tween component runs from the moment it is
    // placed, and the rig's template cannot place it disabled, so it is switched off here, before
    // its first frame moves the view.
    tween->Stop();
    tween->SetEnabled(false);
  }
  if (engine::SceneObject* distance = pos.Get())
    TargetPos = distance->GetTransform().LocalPosition().Length();
  // A rig without these is a template fault: said once, and the parts that need them do nothing.
  if (!pos)
    engine::Log::Warning("BattleCamera: the rig " + Owner().Name() + " has no distance transform (pos)");
  if (!shakeTween) {
    engine::Log::Warning("BattleCamera: the rig " + Owner().Name() +
                         " has no shake tween (shakeTween), so no view to aim or shake");
  }
}

void BattleCamera::Shake(bool isShake) {
  TovikFrameWork::TweenPosition* tween = shakeTween.Get();
  if (tween == nullptr) return;
  if (isShake) {
    tween->SetEnabled(true);
    tween->Play();
    return;
  }
  tween->Stop();
  tween->GetTransform().SetLocalPosition(sourcePos);
}

void BattleCamera::AngleRotation(int Level, float speed,
                                 bool isNow) {  // NOLINT(readability-identifier-naming)
  TovikFrameWork::GlobalSettings* settings = TovikFrameWork::GlobalSettings::Instance().get();
  if (settings == nullptr) return;
  const auto& angles = settings->Game().AngleLevels;
  const auto& distances = settings->Game().CameraLevels;
  if (angles.empty()) {
    engine::Log::Warning("BattleCamera: the tuning asset has no AngleLevels; the camera level stays");
    return;
  }
  const int last = static_cast<int>(angles.size()) - 1;
  if (Level > last) Level = last;
  // Callers pass 0 or more; a negative level would read before the list.
  if (Level < 0) {
    engine::Log::Warning("BattleCamera: camera level " + std::to_string(Level) +
                         " is below 0; level 0 is used");
    Level = 0;
  }
  const auto index = static_cast<std::size_t>(Level);
  if (index >= distances.size()) {
    engine::Log::Warning("BattleCamera: CameraLevels has no entry for camera level " + std::to_string(Level) +
                         " (it must be as long as AngleLevels); the camera level stays");
    return;
  }
  const float angle = angles[index];
  const float distance = distances[index];
  if (isNow) {
    if (engine::SceneObject* distanceObject = pos.Get()) {
      engine::Transform& transform = distanceObject->GetTransform();
      const Vec3 local = transform.LocalPosition();
      transform.SetLocalPosition({local.x, local.y, -distance});
    }
  }
  AngleRotation(angle, distance, speed);
}

void BattleCamera::AngleRotation(float target, float targetPos, float /*speed*/) {
  if (target == 0.0f) return;
  TargetPos = targetPos;
}

void BattleCamera::Reset() {
  if (const engine::SceneObject* target = Target.Get())
    GetTransform().SetPosition(target->GetTransform().Position());
}

void BattleCamera::FixedTick() {
  const float dt = engine::Time::FixedDeltaTime();
  EaseDistance(dt);
  Follow(dt);
}

void BattleCamera::EaseDistance(float dt) {
  TovikFrameWork::GlobalSettings* settings = TovikFrameWork::GlobalSettings::Instance().get();
  engine::SceneObject* distanceObject = pos.Get();
  if (settings == nullptr || distanceObject == nullptr) return;
  engine::Transform& distance = distanceObject->GetTransform();
  const float step = settings->Game().CameraZSpeed * dt;
  const float current = std::fabs(distance.LocalPosition().z);
  if (std::fabs(TargetPos - current) <= step) return;
  // Behind the rig (negative z), moving toward +z brings the camera closer.
  distance.SetLocalPosition(distance.LocalPosition() + Vec3{0.0f, 0.0f, current > TargetPos ? step : -step});
}

void BattleCamera::Follow(float dt) {
  const engine::SceneObject* target = Target.Get();
  TovikFrameWork::GlobalSettings* settings = TovikFrameWork::GlobalSettings::Instance().get();
  const GameMaster* master = GameMaster::Instance();
  if (target == nullptr || settings == nullptr || master == nullptr) return;
  engine::Transform& rig = GetTransform();
  const Vec3 rigPosition = rig.Position();
  const Vec3 targetPosition = target->GetTransform().Position();
  // Between runs the rig only keeps level with the target, wherever it was put.
  if (master->CurGameState() == EnumGameState::Wait) {
    rig.SetPosition({rigPosition.x, rigPosition.y, targetPosition.z});
    return;
  }

  float x = targetPosition.x;
  if (std::fabs(targetPosition.x - rigPosition.x) > LateralSnap)
    x = engine::math::Lerp(rigPosition.x, targetPosition.x, dt * settings->Game().CameraXFollowSpeed);

  // The follow speed rises with the player's forward speed and is never lowered, so after a
  // fast run the rig can always catch up at the fastest pace seen.
  if (const EntityManager* entities = EntityManager::Instance()) {
    if (const Entity_Player* player = entities->Player()) {
      const float vz = player->moveController.velocity.z;
      if (m_cameraSpeed < vz) m_cameraSpeed = vz <= FullPaceSpeed ? vz : FastPaceShare * vz;
    }
  }

  const float step = m_cameraSpeed * dt;
  // Always forward, even when the rig is ahead of the target.
  const float z =
      std::fabs(targetPosition.z - rigPosition.z) > step ? rigPosition.z + step : targetPosition.z;
  rig.SetPosition({x, rigPosition.y, z});
}

void BattleCamera::LateTick() {
  // No target (or one that is gone): the view keeps its last aim.
  const engine::SceneObject* target = Target.Get();
  engine::Transform* view = ViewTransform();
  if (target == nullptr || view == nullptr) return;
  view->LookAt(target->GetTransform().Position(), Vec3::Up());
}

}  // namespace Brindle
