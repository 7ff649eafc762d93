#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"
#include "game/effects/EffectController.h"
#include "game/entities/BaseEntity.h"

namespace TovikFrameWork {
class TweenEuler;
}

namespace Brindle {

class Entity_SausageHuman;
class Entity_Wall;

// The sausage the user steers. It registers itself with the entity manager at its start, is put
// back at its birth point for every level and pushed forward when a run starts; its move
// controller steers it from the pointer. Its speed level follows the carried humans (or the
// runaway level in a timed crazy phase); every contact of its trigger with another entity is
// dispatched by the entity's type: humans are knocked down and carried, pickups collected, walls
// broken in crazy mode or crashed into otherwise, and the finish starts the sprint over the
// score blocks. Speeds are world units per second, times seconds of scaled time.
//
// Its template carries a dynamic body, a trigger collider that touches the other entities, a
// solid box collider (its centre is where a knocked-down human is first put), the tail point,
// the tail's particle effect and the running wobble (a rotation tween).
class Entity_Player : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  static constexpr const char* InputForm = "Root/PlayerInputView";
  static constexpr const char* InputGroup = "Root";
  static constexpr int VibrateMilliseconds = 500;
  static constexpr float WallShakeTime = 0.1f;          // seconds a crazy wall break shakes the camera
  static constexpr float CameraReturnBeforeEnd = 1.5f;  // seconds before the sprint ends

  Entity_Player();
  ~Entity_Player() override;

  // World pose taken at initialisation; the player returns there on every reset.
  engine::Vec3 BirthPoint{};
  engine::Vec3 BirthAngle{};
  // The finish sprint is in progress: the move controller does not steer meanwhile.
  bool m_isSprint = false;
  // Score of the current run: raised by pickups, replaced by the final score at the finish.
  float CurLevelTotalScore = 0.0f;

  // Adds "tail", "tailEffect" and "SportTween" to the entity's fields.
  void Reflect(engine::FieldVisitor& v) override;
  // Opens the input form with the player as its data, then registers with the entity manager.
  void OnStarted() override;

  // The world position of the player's transform, and its local one.
  engine::Vec3 Position() const { return GetTransform().Position(); }
  engine::Vec3 LocalPosition() const { return GetTransform().LocalPosition(); }
  // The number of carried humans.
  int TargetNum() const { return static_cast<int>(m_sausages.size()); }
  // The number of walls broken in crazy mode in this run.
  int BrokenWalls() const { return static_cast<int>(m_walls.size()); }
  bool IsCrazy() const { return m_isCrazy; }
  bool IsPlaying() const { return isPlaying; }

  // Registration: wobble off, birth pose taken, controllers bound, state changes followed.
  void OnInit() override;
  // Back to the birth point for a new level: no buff, no score, nothing carried, camera level 0.
  virtual void Reset();
  // Starts a run at the base speed (the state is already Runing).
  void StartGame();
  // Ticks from the entity manager (only while Runing), once a run has started: the sprint's
  // flight step, then the move controller's; outside the sprint the fixed step keeps the
  // sausage at its birth height (the carried humans' weight must not press it down).
  void OnUpdate() override;
  void OnFixedUpdate() override;
  // Drag reports of the input form; steering is the move controller's, so they change nothing.
  virtual void HorizontalMove(const engine::Vec3& horizonPos);
  void PlaySportTween(bool isPlay);
  // The contact dispatch by the other entity's type.
  void OnTrigger(BaseEntity* entity) override;
  // Only the trigger collider's touches are dispatched: the solid box meets the same entities
  // and would report each touch a second time.
  void OnTriggerContact(const engine::Contact& contact) override;

  // Carried humans reach the crazy threshold.
  bool IsCrazyStatus() const;
  // After a kill: crazy mode when the threshold is reached, else the speed level of the carried.
  void TryEnterCrazy();
  // Speed level = carried: camera level carried + 1, forward speed MainSpeed + BaseSpeedUp × carried.
  void NormalAcceleration();
  // Crazy mode at the runaway level (InvincibleNum), tail burning.
  void EnterRunaway();
  // End of a timed runaway phase; crazy mode stays when enough humans are carried.
  void RemoveTempCrazy();

  // Knocks a sausage human down: it rides to its hanging place on the player's back.
  void KillSausage(BaseEntity* entity);
  // The finish: the final score, then the flight over the score blocks for SprintTotalTime.
  void SettleSprint();

  // The final score of the run as it stands: PlayerBaseScore + carried × the human score +
  // broken walls × the wall score.
  float FinalScore() const;

 private:
  // Outside the sprint: the body back at the birth height, without vertical speed.
  void HoldRunningHeight();
  // The sprint's flight step: pitch and height from the sprint curves.
  void SprintStep();
  // The end of the sprint: the level is won.
  void SprintEnd();
  // Whether speed-level changes may set the speed and the camera: not from the sprint's start
  // until the next reset, so that a timer or a kill then cannot replace the sprint's speed.
  bool SpeedLevelsFree() const { return !m_sprintStarted; }
  void CrashInto(Entity_Wall& wall);
  void BreakWall(Entity_Wall& wall);
  // Starts a timed runaway phase of RocketBuffTime.
  void StartTimedRunaway();

  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  engine::Handle<engine::SceneObject> tail;
  engine::Handle<engine::SceneObject> tailEffect;
  // NOLINTEND(readability-identifier-naming)
  engine::Handle<TovikFrameWork::TweenEuler> SportTween;  // NOLINT(readability-identifier-naming)
  std::vector<engine::Handle<Entity_SausageHuman>> m_sausages;
  std::vector<engine::Handle<Entity_Wall>> m_walls;
  EffectController effectController;  // NOLINT(readability-identifier-naming)
  bool m_isCrazy = false;
  float m_curSprintTotalTime = 0.0f;
  bool isPlaying = false;  // NOLINT(readability-identifier-naming)
  bool m_sprintStarted = false;
  bool m_subscribed = false;
};

}  // namespace Brindle
