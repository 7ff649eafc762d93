/*
 * Takes a human from standing to running and then to being knocked down. OnInit sets up the
 * standing phase; OnUpdate moves the body, measures the distance to the player and starts the run
 * through ExecutionRun, which also starts the coin timer by way of PlayRun. The timer reaches
 * SpawCoin through a handle, and its id in timerId lets Death and OnDispose cancel the drops still
 * pending. SetRagdollState switches bodies, colliders and animation together, so the human is
 * either animated or limp.
 */
#include "game/entities/Entity_SausageHuman.h"

#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Clone.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "framework/TimerManager.h"
#include "game/effects/EffectManager.h"
#include "game/entities/EntityCloneObject.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"

namespace Brindle {
namespace {

constexpr engine::Vec3 Forward{0.0f, 0.0f, 1.0f};

// Null when there is no settings instance, so callers check the result before they read a tuning
// value.
const TovikFrameWork::GameSettings* Tuning() {
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  return settings ? &settings->Game() : nullptr;
}

bool IsPinnedBone(std::string_view name) {
  for (std::string_view bone : Entity_SausageHuman::PinnedBones) {
    if (name == bone) return true;
  }
  return false;
}

}  // namespace

void Entity_SausageHuman::Reflect(engine::FieldVisitor& v) {
  BaseEntity::Reflect(v);
  engine::Field(v, "emoji", emoji);
}

void Entity_SausageHuman::OnInit() {
  // Before the motion controller gathers its animators: the switch's request to enable them
  // reaches none, so they keep the state they were authored with.
  SetRagdollState(false);
  moveController.Initial(this);
  // Without tuning the speed stays as Initial left it.
  if (const TovikFrameWork::GameSettings* game = Tuning())
    moveController.m_curSpeed = game->SausageHumanRunSpeed;
  motionController.Initial(this);
  ExecutionIdle();
  timerId = 0;
}

void Entity_SausageHuman::OnUpdate() {
  // Comes before the early return below, because a human that is already running still has to be
  // moved on every tick.
  moveController.OnUpdate();
  if (isRun) return;
  const EntityManager* entities = EntityManager::Instance();
  const Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
  const TovikFrameWork::GameSettings* game = Tuning();
  // With no player or no tuning nothing is decided, and the check is repeated on the next tick.
  if (player == nullptr || game == nullptr) return;
  const float distance = engine::Vec3::Distance(player->Position(), GetTransform().Position());
  if (distance < game->SausageHumanWarningSzie) {
    ExecutionRun();
    // From here on the early return skips the distance check, so this method starts the run, and
    // with it a coin timer, only once.
    isRun = true;
  }
}

void Entity_SausageHuman::OnDispose() {
  RemoveSpawCoin();
  BaseEntity::OnDispose();
}

void Entity_SausageHuman::ExecutionIdle() {
  ShowEmoji(false);
  PlayIdle();
}

void Entity_SausageHuman::ExecutionRun() {
  engine::Transform& transform = GetTransform();
  // LookAt is given a point, not a direction, hence the added position: a human at (2, 0, 30)
  // looks at (2, 0, 31) and so faces world +Z wherever it stands.
  transform.LookAt(transform.Position() + Forward);
  moveController.SetDTargetByDir(Forward, false);
  ShowEmoji(true);
  PlayRun();
}

void Entity_SausageHuman::PlayIdle() {
  motionController.Play(IdleState, true);
}

void Entity_SausageHuman::PlayRun() {
  motionController.Play(RunState, true);
  TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
  const TovikFrameWork::GameSettings* game = Tuning();
  if (timers == nullptr || game == nullptr) {
    engine::Log::Error("Entity_SausageHuman: no timer service or tuning; '" + Owner().Name() +
                       "' drops no coins");
    return;
  }
  // The level (and the human with it) may be torn down while drops are pending.
  const engine::Handle<Entity_SausageHuman> self(this);
  // The id is kept so that RemoveSpawCoin can cancel the drops that are left.
  timerId = timers->Add(
      game->HumanRunDropInterval,
      [self] {
        if (Entity_SausageHuman* human = self.Get()) human->SpawCoin();
      },
      false, game->HumanRunDropMaxNum);
}

void Entity_SausageHuman::SpawCoin() {
  const EntityCloneObject* holder = EntityCloneObject::Instance();
  const engine::SceneObject* coin = holder != nullptr ? holder->GetCoin() : nullptr;
  const LevelManager* levels = LevelManager::Instance();
  LevelController* level = levels != nullptr ? levels->Controller() : nullptr;
  if (coin == nullptr || level == nullptr) {
    engine::Log::Warning("Entity_SausageHuman: '" + Owner().Name() + "' drops no coin: " +
                         (coin == nullptr ? "the scene holds no coin template" : "no level is loaded"));
    return;
  }
  // The parent is the level, not the human, so the coin stays where it was dropped while the human
  // runs on.
  engine::SceneObject& clone = engine::Instantiate(*coin, level->Owner());
  clone.GetTransform().SetPosition(GetTransform().Position());
  clone.SetActive(true);
  EntityManager* entities = EntityManager::Instance();
  BaseEntity* entity = clone.GetComponent<BaseEntity>();
  // A coin whose template has no entity component still appears in the scene but is not
  // registered.
  if (entities != nullptr && entity != nullptr) entities->AddEntity(entity);
}

void Entity_SausageHuman::RemoveSpawCoin() {
  // Zero means that no timer was started, as for a human that is knocked down while still idle.
  if (timerId <= 0) return;
  if (TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance())
    timers->Remove(timerId);
}

void Entity_SausageHuman::ShowEmoji(bool isTure) {
  if (engine::SceneObject* marker = emoji.Get()) marker->SetActive(isTure);
}

void Entity_SausageHuman::SetRagdollState(bool isActive) {
  std::vector<engine::Rigidbody*> bodies;
  Owner().GetComponentsInChildren(bodies);
  for (engine::Rigidbody* body : bodies) {
    // With the ragdoll on, a pinned bone gives true and a limb gives false; with it off, both give
    // true.
    body->SetKinematic(IsPinnedBone(body->Owner().Name()) || !isActive);
    if (isActive) {
      // From the game's seeded random numbers, so a run with a seed always falls the same way.
      body->SetMass(static_cast<float>(engine::Random::Range(3, 6)));
      body->SetAngularDrag(engine::Random::Range(0.0f, 1.0f));
      body->SetDrag(engine::Random::Range(0.0f, 1.0f));
    }
  }
  std::vector<engine::Collider*> colliders;
  Owner().GetComponentsInChildren(colliders);
  for (engine::Collider* collider : colliders) collider->SetTrigger(!isActive);
  motionController.Active(!isActive);
  // The search above also returns the body on the human's own object, which the loop treats like a
  // limb. This has to follow the loop, or turning the ragdoll on would leave that body free to
  // fall.
  if (engine::Rigidbody* own = Owner().GetComponent<engine::Rigidbody>()) own->SetKinematic(true);
}

void Entity_SausageHuman::Death() {
  RemoveSpawCoin();
  if (EffectManager* effects = EffectManager::Instance()) {
    effects->Play(GetTransform().Position(), BloodEffect, BloodRecoverTime);
  }
}

}  // namespace Brindle
