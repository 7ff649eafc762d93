/*
 * Runs the player's side of a level: trigger contacts become kills, pickups, wall hits or the
 * finish, and these drive speed, camera, sound, events and score. The player registers with the
 * entity manager, which calls OnInit and then ticks it while the state is Runing. Carried humans
 * raise the speed until their count, or a timed phase, brings on the crazy state, in which walls
 * break instead of stopping the run. The finish turns the score into a timed flight that ends in
 * the settle screen. Delayed steps hold handles, so they do nothing once the player is gone.
 */
#include "game/entities/Entity_Player.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "appfw/event/EventComponent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "framework/TimerManager.h"
#include "framework/TweenEuler.h"
#include "game/effects/SceneEffectController.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Coin.h"
#include "game/entities/Entity_Purse.h"
#include "game/entities/Entity_Rocket.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/entities/Entity_Wall.h"
#include "game/flow/CrazyBuffInf.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameForms.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelManager.h"
#include "game/movement/BattleCamera.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"
#include "shell/SoundExtension.h"

namespace Brindle {
namespace {

constexpr engine::Vec3 Forward{0.0f, 0.0f, 1.0f};

TovikFrameWork::GameSettings& Tuning() {
  // The settings asset is loaded before any entity starts (the entry requires it).
  return TovikFrameWork::GlobalSettings::Instance()->Game();
}

const TovikFrameWork::UnSerializableSettings& Curves() {
  return TovikFrameWork::GlobalSettings::Instance()->UnSerializable();
}

// Every sound a run plays, loaded before the first run so that no first load completes in a
// run's frame.
constexpr std::array<std::string_view, 10> RunSounds{"sausage",   "coin",    "goldbag", "firering",
                                                     "wallBreak", "wallHit", "speedup", "fireworks",
                                                     "fly",       "falldown"};

// Sounds are played through the sound service when there is one (tests run without).
void PlaySound(std::string_view name) {
  if (appfw::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(sound, name);
}

void Vibrate() {
  if (Platform* sdk = GameEntry::SDK()) sdk->Vibrate(Entity_Player::VibrateMilliseconds, false);
}

BattleCamera* Camera() {
  return BattleCamera::Instance();
}

void ChangeStage(EnumGameState state) {
  if (GameMaster* master = GameMaster::Instance()) master->ChangeStage(state);
}

// Three forms are sent: (true, true, t) for a timed phase, (true, false, 0) when the carried count
// alone holds the state, and (false, false, 0) when it ends.
void PublishBuff(bool isCrazy, bool isTemp, float totalTime) {
  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(std::make_shared<CrazyBuffInf>(isCrazy, isTemp, totalTime));
}

// A one-shot timer on scaled time whose callback runs only while the player is still there.
template <class Callback>
void After(float seconds, Entity_Player& player, Callback callback) {
  TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
  // Without timers the callback runs inside this call, before the caller's next line, so a step
  // passed to After must not rely on anything its caller sets later.
  if (timers == nullptr) {
    engine::Log::Error("Entity_Player: no timer service; a delayed step runs at once");
    callback(player);
    return;
  }
  const engine::Handle<Entity_Player> self(&player);
  timers->Add(
      seconds,
      [self, callback] {
        if (Entity_Player* p = self.Get()) callback(*p);
      },
      false, 1);
}

void ShakeBriefly(Entity_Player& player, float seconds) {
  if (BattleCamera* camera = Camera()) camera->Shake(true);
  After(seconds, player, [](Entity_Player&) {
    if (BattleCamera* camera = Camera()) camera->Shake(false);
  });
}

}  // namespace

// Left at Object, the type would make ContactPartner skip the player, and other entities would get
// no contact calls for it.
Entity_Player::Entity_Player() {
  EntityType = EnumEntityObject::Player;
}

Entity_Player::~Entity_Player() = default;

void Entity_Player::Reflect(engine::FieldVisitor& v) {
  BaseEntity::Reflect(v);
  engine::Field(v, "tail", tail);
  engine::Field(v, "tailEffect", tailEffect);
  engine::Field(v, "SportTween", SportTween);
}

void Entity_Player::OnStarted() {
  OpenSingleForm(InputForm, InputGroup, appfw::UserData(this));
  // SetPlayer calls OnInit straight away, so the birth pose is recorded here, from wherever the
  // scene placed the player.
  if (EntityManager* entities = EntityManager::Instance()) entities->SetPlayer(this);
}

void Entity_Player::OnInit() {
  PlaySportTween(false);
  // Reset returns to this pose, HoldRunningHeight uses its y, and the manager's progress hook
  // measures z from it.
  BirthPoint = GetTransform().Position();
  BirthAngle = GetTransform().EulerAngles();
  moveController.Initial(this);
  motionController.Initial(this);
  // Loaded with the battle scene and kept for the session.
  if (appfw::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PreloadSounds(sound, RunSounds);
  appfw::EventComponent* bus = GameEntry::Event();
  if (bus == nullptr || m_subscribed) return;
  // Never unsubscribed, as the player lives as long as the battle scene; the handle keeps a
  // handler that outlives the scene from reaching a destroyed player.
  m_subscribed = true;
  const engine::Handle<Entity_Player> self(this);
  bus->Subscribe(Kex::GameStateChangeEventArgs::EventId,
                 appfw::EventHandler::Of([self](const appfw::EventSender&, appfw::GameEventArgs&) {
                   const GameMaster* master = GameMaster::Instance();
                   if (self.Get() == nullptr || master == nullptr) return;
                   // The event serves only as a signal; the state is read from the master. Camera
                   // level 1 is also what NormalAcceleration picks with nobody carried (0 + 1).
                   if (master->CurGameState() != EnumGameState::Runing) return;
                   if (BattleCamera* camera = Camera()) camera->AngleRotation(1, 0.0f, false);
                 }));
}

void Entity_Player::Reset() {
  PublishBuff(false, false, 0.0f);
  PlaySportTween(false);
  CurLevelTotalScore = 0.0f;
  m_isCrazy = false;
  m_isSprint = false;
  m_sprintStarted = false;
  // Only the references go. The humans stay children of the player until the entity manager
  // disposes them, which ClearEntity does right after this reset.
  m_sausages.clear();
  m_walls.clear();
  moveController.OnReset();
  moveController.SetPosition(BirthPoint, true);
  GetTransform().SetEulerAngles(BirthAngle);
  if (BattleCamera* camera = Camera()) {
    camera->Reset();
    camera->AngleRotation(0, 0.0f, true);
  }
  if (SceneEffectController* effects = SceneEffectController::Instance()) effects->PlaySpeedUpEffect(false);
}

void Entity_Player::StartGame() {
  isPlaying = true;
  PlaySportTween(true);
  if (appfw::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlayMusic(sound, "wind");
  EntityManager* entities = EntityManager::Instance();
  Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
  // Falls back to this object when no player is registered, so the run still gets its first push.
  if (player == nullptr) player = this;
  player->moveController.AddForce(Forward * Tuning().MainSpeed);
}

void Entity_Player::OnUpdate() {
  if (!isPlaying) return;
  // Runs before the move controller's tick, so the vertical speed set for this frame is in place
  // when the controller uses it.
  if (m_isSprint) SprintStep();
  moveController.OnUpdate();
}

void Entity_Player::OnFixedUpdate() {
  if (!isPlaying) return;
  moveController.OnFixedUpdate();
  // Skipped in the sprint, where the flight has to leave the birth height.
  if (!m_isSprint) HoldRunningHeight();
}

void Entity_Player::HoldRunningHeight() {
  // The carried humans' limbs turn solid once they hang and weigh on the sausage; the
  // controller only keeps its vertical speed, so a tall stack would press it down through the
  // track and under the finish, and the run would never end. It runs at its birth height.
  engine::Rigidbody* body = Owner().GetComponent<engine::Rigidbody>();
  if (body == nullptr) return;
  const engine::Vec3 at = body->Position();
  // Inside this tolerance the body is left untouched. Otherwise, with a birth height of 0.5 and
  // the body at 0.45, it goes back to 0.5 and loses its vertical speed, while x and z keep theirs.
  if (std::abs(at.y - BirthPoint.y) < 1.0e-4f) return;
  body->SetPosition({at.x, BirthPoint.y, at.z});
  const engine::Vec3 velocity = body->Velocity();
  body->SetVelocity({velocity.x, 0.0f, velocity.z});
}

void Entity_Player::HorizontalMove(const engine::Vec3& /*horizonPos*/) {}

void Entity_Player::PlaySportTween(bool isPlay) {
  if (TovikFrameWork::TweenEuler* tween = SportTween.Get()) tween->SetEnabled(isPlay);
}

void Entity_Player::OnTriggerContact(const engine::Contact& contact) {
  const engine::Collider* own = contact.collider.Get();
  // A contact reported through one of the player's solid colliders is dropped, so pickups and
  // walls react to its trigger collider. A contact whose own collider is gone still passes.
  if (own != nullptr && !own->IsTrigger()) return;
  BaseEntity::OnTriggerContact(contact);
}

void Entity_Player::OnTrigger(BaseEntity* entity) {
  if (entity == nullptr) return;
  switch (entity->EntityType) {
    case EnumEntityObject::Wall: {
      auto* wall = dynamic_cast<Entity_Wall*>(entity);
      if (wall == nullptr) {
        engine::Log::Warning("Entity_Player: '" + entity->Owner().Name() +
                             "' has the wall type code but is no wall");
        return;
      }
      if (m_isCrazy) {
        BreakWall(*wall);
      } else {
        CrashInto(*wall);
      }
      break;
    }
    case EnumEntityObject::SausageHuman:
      Vibrate();
      PlaySound("sausage");
      KillSausage(entity);
      break;
    case EnumEntityObject::Coin:
      // The cast guards only Death; the gold and score go by the type code alone.
      if (auto* coin = dynamic_cast<Entity_Coin*>(entity)) coin->Death();
      Kex::Publish<Kex::GoldGetEventArgs>(1);
      CurLevelTotalScore += 1.0f;
      PlaySound("coin");
      break;
    case EnumEntityObject::Purse:
      if (auto* purse = dynamic_cast<Entity_Purse*>(entity)) purse->Death();
      Kex::Publish<Kex::GoldGetEventArgs>(5);
      CurLevelTotalScore += 5.0f;
      PlaySound("goldbag");
      break;
    case EnumEntityObject::FireRing:
      Kex::Publish<Kex::LevelScoreAddEventArgs>(500);
      PlaySound("firering");
      break;
    case EnumEntityObject::Rocket:
      if (auto* rocket = dynamic_cast<Entity_Rocket*>(entity)) rocket->Death();
      StartTimedRunaway();
      Kex::Publish<Kex::LevelScoreAddEventArgs>(500);
      CurLevelTotalScore += 500.0f;
      break;
    case EnumEntityObject::Finish:
      SettleSprint();
      break;
    default:
      break;
  }
}

void Entity_Player::BreakWall(Entity_Wall& wall) {
  Vibrate();
  wall.SetExplosion();
  m_walls.emplace_back(&wall);
  PlaySound("wallBreak");
  ShakeBriefly(*this, WallShakeTime);
}

void Entity_Player::CrashInto(Entity_Wall& wall) {
  Vibrate();
  // Leaving Runing stops the entity manager's ticks, so player and humans stand still in their
  // controllers until reborn sets the state back.
  ChangeStage(EnumGameState::Wait);
  const engine::Handle<Entity_Player> self(this);
  const engine::Handle<Entity_Wall> hit(&wall);
  // Both callbacks may run long after this contact, when the level could have been cleared, so
  // they hold handles rather than references.
  auto reborn = [self, hit] {
    Entity_Player* player = self.Get();
    if (player == nullptr) return;
    // The wall that stopped the run goes, without counting for the score.
    if (Entity_Wall* w = hit.Get()) w->SetExplosion();
    ChangeStage(EnumGameState::Runing);
    player->StartTimedRunaway();
  };
  auto restart = [self] {
    if (Entity_Player* player = self.Get()) player->moveController.Stop();
  };
  if (LevelManager* levels = LevelManager::Instance()) levels->ToSettle(false, reborn, restart);
  PlaySound("wallHit");
}

void Entity_Player::StartTimedRunaway() {
  const float buffTime = Tuning().RocketBuffTime;
  EnterRunaway();
  // Each phase has its own timer, none cancelled: the first to end closes the phase.
  After(buffTime, *this, [](Entity_Player& player) { player.RemoveTempCrazy(); });
  PublishBuff(true, true, buffTime);
}

// The bound is inclusive: with InvincibleNum 5, four carried humans are not enough and the fifth
// is.
bool Entity_Player::IsCrazyStatus() const {
  return TargetNum() >= Tuning().InvincibleNum;
}

void Entity_Player::TryEnterCrazy() {
  // Humans taken during a crazy phase change no speed here. RemoveTempCrazy makes up for them when
  // a timed phase ends, by checking the count again.
  if (m_isCrazy) return;
  if (!IsCrazyStatus()) {
    NormalAcceleration();
    return;
  }
  EnterRunaway();
  PublishBuff(true, false, 0.0f);
}

void Entity_Player::NormalAcceleration() {
  if (!SpeedLevelsFree()) return;
  const TovikFrameWork::GameSettings& game = Tuning();
  const int carried = TargetNum();
  if (BattleCamera* camera = Camera()) camera->AngleRotation(carried + 1, 0.0f, false);
  // With MainSpeed 10, BaseSpeedUp 2 and three carried, the speed is 10 + 2 * 3 = 16 and the
  // camera level 4.
  moveController.SetSpeed(Forward * (game.MainSpeed + game.BaseSpeedUp * static_cast<float>(carried)));
}

void Entity_Player::EnterRunaway() {
  const TovikFrameWork::GameSettings& game = Tuning();
  PlaySound("speedup");
  // Speed and camera go to the level of InvincibleNum carried humans, however few there are: with
  // 10, 2 and 5 that is speed 20 and camera level 6. The crazy flag and tail effect below apply
  // even when the speed levels are not free.
  if (SpeedLevelsFree()) {
    if (BattleCamera* camera = Camera()) camera->AngleRotation(game.InvincibleNum + 1, 0.0f, false);
    moveController.SetSpeed(Forward *
                            (game.MainSpeed + game.BaseSpeedUp * static_cast<float>(game.InvincibleNum)));
  }
  m_isCrazy = true;
  if (engine::SceneObject* effect = tailEffect.Get()) effectController.Play(*effect);
}

void Entity_Player::RemoveTempCrazy() {
  // If enough humans were taken during the timed phase, this announces an untimed buff and the
  // state simply continues; otherwise it announces the end, and the speed drops to that of the
  // current count.
  PublishBuff(IsCrazyStatus(), false, 0.0f);
  if (IsCrazyStatus()) return;
  m_isCrazy = false;
  if (engine::SceneObject* effect = tailEffect.Get()) effectController.Stop(*effect);
  NormalAcceleration();
}

void Entity_Player::KillSausage(BaseEntity* entity) {
  auto* human = dynamic_cast<Entity_SausageHuman*>(entity);
  if (human == nullptr) {
    engine::Log::Info("Sausage is null");
    return;
  }
  const TovikFrameWork::GameSettings& game = Tuning();
  human->Death();
  human->ShowEmoji(false);
  engine::Transform& humanTransform = human->GetTransform();
  human->Owner().SetParent(&Owner(), true);
  const auto* box = Owner().GetComponent<engine::BoxCollider>();
  const engine::Vec3 centre = box != nullptr ? box->Center() : engine::Vec3{};
  // Now relative to the player: x and y snap to the box centre, or to 0 without a box, and only
  // the depth is kept.
  humanTransform.SetLocalPosition(engine::Vec3{centre.x, centre.y, humanTransform.LocalPosition().z});
  human->moveController.m_curSpeed = game.SausageHumanBackSpeed;
  // The n-th human hangs n intervals above the tail, at the depth it was taken at.
  const int n = TargetNum();
  const engine::SceneObject* tailPoint = tail.Get();
  const engine::Vec3 tailAt =
      tailPoint != nullptr ? tailPoint->GetTransform().LocalPosition() : engine::Vec3{};
  const engine::Vec3 target{tailAt.x, tailAt.y + static_cast<float>(n) * game.HumanHangInterval,
                            humanTransform.LocalPosition().z};
  const engine::Handle<Entity_SausageHuman> carried(human);
  human->moveController.SetTarget(target, true, [carried] {
    if (Entity_SausageHuman* h = carried.Get()) h->SetRagdollState(true);
  });
  // Disables the human's first collider, so that it cannot touch the player again while carried.
  human->SetCollisionState(false);
  human->motionController.Active(false);
  // Must precede the events and TryEnterCrazy, so that whoever reads the count from here on finds
  // this human included.
  m_sausages.emplace_back(human);
  Kex::Publish<Kex::KillHumanEventArgs>();
  Kex::Publish<Kex::TargetNumChangeEventArgs>();
  TryEnterCrazy();
  // Equality, not a lower bound, so that the effect starts on the human who reaches this number
  // and not again on each later one.
  if (TargetNum() == game.PlaySpeedUpEffectNum) {
    if (SceneEffectController* effects = SceneEffectController::Instance()) effects->PlaySpeedUpEffect(true);
  }
  ShakeBriefly(*this, game.CameraShakeTime);
}

// With a base of 100, three humans worth 10 and two walls worth 50, the result is 100 + 30 + 100 =
// 230.
float Entity_Player::FinalScore() const {
  const TovikFrameWork::GameSettings& game = Tuning();
  const std::int32_t humans =
      TargetNum() * game.GetSorce(static_cast<std::int32_t>(EnumEntityObject::SausageHuman));
  const std::int32_t walls = BrokenWalls() * game.GetSorce(static_cast<std::int32_t>(EnumEntityObject::Wall));
  return game.PlayerBaseScore + (static_cast<float>(humans) + static_cast<float>(walls));
}

void Entity_Player::SettleSprint() {
  const TovikFrameWork::GameSettings& game = Tuning();
  // Replaces the sum gathered from pickups during the run; the flight distance depends on this
  // value.
  CurLevelTotalScore = FinalScore();
  m_curSprintTotalTime = 0.0f;
  // Written as a negated comparison so that NaN is caught too. m_isSprint is not set on this path,
  // so SprintStep never divides by such a duration.
  if (!(game.SprintTotalTime > 0.0f)) {
    // No time to fly in: the speed would be infinite. The level is won at once, standing still.
    engine::Log::Error("Entity_Player: SprintTotalTime " + std::to_string(game.SprintTotalTime) +
                       " is not above 0; the sprint ends at once");
    m_sprintStarted = true;
    SprintEnd();
    return;
  }
  // The score fixes the distance and the duration fixes the speed: score 230, ratio 0.5 and 5
  // seconds give 115 units at 23 per second.
  moveController.SetSpeed(Forward * (CurLevelTotalScore * game.DisplacementRatio / game.SprintTotalTime));
  if (BattleCamera* camera = Camera())
    camera->AngleRotation(static_cast<int>(game.AngleLevels.size()) - 1, 0.0f, false);
  m_isSprint = true;
  m_sprintStarted = true;
  PlaySound("fireworks");
  if (SceneEffectController* effects = SceneEffectController::Instance()) effects->PlayWinEffect(true);
  PlaySound("fly");
  // This timer ends the flight, not the progress value in SprintStep.
  After(game.SprintTotalTime, *this, [](Entity_Player& player) { player.SprintEnd(); });
  After(game.SprintTotalTime - CameraReturnBeforeEnd, *this, [](Entity_Player&) {
    if (BattleCamera* camera = Camera()) camera->AngleRotation(0, 0.0f, false);
  });
}

void Entity_Player::SprintStep() {
  const TovikFrameWork::GameSettings& game = Tuning();
  m_curSprintTotalTime += engine::Time::DeltaTime();
  // Progress runs from 0 towards 1 and is not clamped here: 1 second into a 4 second sprint gives
  // 0.25. An angle curve value of 0 means a pitch of 90 degrees, and 1 means 90 minus SettleAngle.
  const float p = m_curSprintTotalTime / game.SprintTotalTime;
  const float up = Curves().SettleSprintUpPosCurve.Evaluate(p);
  const float a = Curves().SettleSprintAngleCurve.Evaluate(p);
  GetTransform().SetEulerAngles(engine::Vec3{90.0f - a * game.SettleAngle, 0.0f, 0.0f});
  moveController.SetUpYAxis(up * game.MaxUpSpeed);
}

void Entity_Player::SprintEnd() {
  if (appfw::SoundComponent* sound = GameEntry::Sound()) SoundExtension::StopMusic(sound);
  PlaySound("falldown");
  m_isSprint = false;
  if (engine::SceneObject* effect = tailEffect.Get()) effectController.Stop(*effect);
  // Settle ends the entity ticks. The win is then reported with empty callbacks, as there is no
  // run to resume, unlike in CrashInto.
  ChangeStage(EnumGameState::Settle);
  if (LevelManager* levels = LevelManager::Instance()) levels->ToSettle(true, {}, {});
  moveController.Stop();
}

}  // namespace Brindle
