#pragma once

#include <cstdint>

#include "engine/scene/Handle.h"
#include "game/entities/BaseEntity.h"

namespace Brindle {

// A sausage human: stands idle on the track until the player comes within the warning distance,
// then turns to face forward and runs ahead of the player, dropping coins on a timer. Once the
// player knocks it down (the player's kill handling), it rides the player's back and falls limp
// as a ragdoll when it reaches its hanging place.
//
// Its template carries a kinematic body and a trigger on its own object, a skeleton of limb
// bodies held by joints (the bones "Ebasic_001" and "Bip004 Spine" always kinematic), animators
// with the states "Take 001" (idle) and "run" on layer 0, and the `emoji` marker.
class Entity_SausageHuman : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  static constexpr const char* IdleState = "Take 001";
  static constexpr const char* RunState = "run";
  static constexpr const char* BloodEffect = "Efx_SprayBlood";
  static constexpr float BloodRecoverTime = 2.0f;  // seconds the blood effect stays out of its pool
  // The bones that hold the ragdoll up: kinematic whether the ragdoll is on or off.
  static constexpr const char* PinnedBones[] = {"Ebasic_001", "Bip004 Spine"};

  Entity_SausageHuman() { EntityType = EnumEntityObject::SausageHuman; }
  ~Entity_SausageHuman() override = default;

  // Adds "emoji" to the entity's fields.
  void Reflect(engine::FieldVisitor& v) override;

  // Registration with a level: ragdoll off, both controllers bound (travel speed: the run speed),
  // idle, no coin timer.
  void OnInit() override;
  // Keeps the body at its stored velocity and, until the run has started, starts it when the
  // player is strictly closer than the warning distance.
  void OnUpdate() override;
  // Removes the pending coin drops, then disposes as every entity does (the object is destroyed).
  void OnDispose() override;

  // Idle: marker hidden, idle animation.
  void ExecutionIdle();
  // Run: faces world forward, travels along it, marker shown, run animation and coin drops.
  void ExecutionRun();
  void PlayIdle();
  // The run animation, and a coin every HumanRunDropInterval seconds, HumanRunDropMaxNum times.
  void PlayRun();
  // Drops one coin: a copy of the scene's coin template under the current level, at the human's
  // world position, registered with the entity manager.
  void SpawCoin();
  // Stops the pending coin drops (coins already dropped stay).
  void RemoveSpawCoin();
  void ShowEmoji(bool isTure);
  // Ragdoll on: the limbs fall freely with a random mass (3 to 5) and drags, colliders turn solid
  // and the animation stops. Off: every body kinematic, every collider a trigger, animation on.
  // The body of the human's own object stays kinematic either way.
  void SetRagdollState(bool isActive);
  // Knocked down: no more coin drops, and a spray of blood where it stands.
  void Death();

  // Inspection: whether the run started, and the coin timer's id (0 when none was started).
  bool IsRun() const { return isRun; }
  std::int32_t TimerId() const { return timerId; }

 private:
  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  engine::Handle<engine::SceneObject> emoji;
  bool isRun = false;
  std::int32_t timerId = 0;
  // NOLINTEND(readability-identifier-naming)
};

}  // namespace Brindle
