#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "game/entities/BaseController.h"

namespace engine {
class Rigidbody;
}

namespace Brindle {

// How a move controller carries its entity along (its travel, apart from the body's velocity).
enum class EnumMoveMode : std::int32_t {
  Nono = 0,         // no travel
  ToDirection = 1,  // along the stored direction, without end
  ToTarget = 2,     // toward the target, re-aimed every fixed step, until it arrives
};

// Moves one entity. It does three separate jobs:
// - every frame it forces the body's vertical and forward velocity to the stored `velocity`
//   (the lateral one is left to physics);
// - for the player outside its finish sprint, it turns horizontal dragging of the primary
//   pointer (or the steering keys, as a steady drag) into a smoothed lateral offset, and every
//   fixed step eases the body's lateral position toward it, inside the track's lateral bounds
//   (HorizontalSize of the tuning asset);
// - it carries the entity along a direction or toward a target point by moving its transform
//   (not its body) a fixed speed per fixed step, calling back once on arrival.
// Positions are world units, speeds world units per second, pointer positions screen pixels.
// Tuning values are read from the settings asset at each use. Main thread only.
class MoveController : public BaseController {
 public:
  // A steering key drags as a finger crossing the whole screen width in this many seconds.
  static constexpr float KeySteerSecondsPerScreen = 0.6f;

  MoveController() = default;
  ~MoveController() override;

  // Travel speed along the direction (world units per second); other code writes it directly.
  float m_curSpeed = 0.0f;
  // Stored by SetUpSpeed, cleared by OnReset; the movement steps do not read it.
  float m_upSpeed = 0.0f;
  // The body velocity kept every frame (its y and z); kept by OnReset. The camera reads its z as
  // the player's forward speed.
  engine::Vec3 velocity{};

  // Binds to `obj`, takes the rigid body on its object and zeroes the body's velocity. An owner
  // without a body is logged; the body's operations then do nothing.
  void Initial(BaseEntity* obj) override;
  // Body velocity zero, travel cleared (mode, target, direction, callback, flags, speeds);
  // `velocity` and the steering state stay.
  void OnReset() override;
  // Per-frame step: re-imposes `velocity`, then reads the steering input (player only).
  void OnUpdate() override;
  // Fixed step: eases the body toward the steering offset (player only), then travels.
  void OnFixedUpdate() override;

  // `velocity` and the body's velocity to zero.
  void Stop();
  // Moves the owner to `target`: its world position with `isWorldPoint`, else its local one.
  void SetPosition(const engine::Vec3& target, bool isWorldPoint);
  // Travel speed.
  void SetSpeed(float target);
  // Body velocity = (its x, target.y, target.z); then `velocity` = target (x included).
  void SetSpeed(const engine::Vec3& target);
  void SetUpSpeed(float target) { m_upSpeed = target; }
  // Sets the owner's world height, keeping its x and z.
  void SetUpYAxis(float target);
  // Applies `velocity` to the body as a velocity change (whatever its mass).
  void AddForce();
  // Stores `newVelocity` in `velocity`, then applies it as AddForce() does.
  void AddForce(const engine::Vec3& newVelocity);
  // Travels toward `target` (local to the owner's parent with `isLocalPos`, else world) and calls
  // `arrivalsCallback` (may be empty) once on arrival.
  void SetTarget(const engine::Vec3& target, bool isLocalPos, std::function<void()> arrivalsCallback);
  // Travels along `dir` exactly as given (not normalised) without end; the target stays.
  void SetDTargetByDir(const engine::Vec3& dir, bool isLocalPos);
  // Marks the travel as arrived and calls the arrival callback, if any (it stays stored).
  void ArrivalsTarget();
  // Nudges the body halfway toward its lateral position + horizonPos.x, inside the bounds.
  void HorizontalMove(const engine::Vec3& horizonPos);
  // Body velocity = (0, velocity.y, velocity.z): the lateral drift stops.
  void StopHorizontalSpeed();
  // Drags are measured from where the pointer is now.
  void SetClick();

  EnumMoveMode MoveMode() const { return m_moveMode; }
  const engine::Vec3& Target() const { return m_target; }
  const engine::Vec3& MoveDir() const { return moveDir; }
  bool IsArrivalsTarget() const { return m_isArrivalsTarget; }
  bool IsLocalPos() const { return m_isLocalPos; }
  // The smoothed lateral offset (world units) the next fixed step eases toward.
  float MouseX() const { return mouseX; }
  // The pointer x (screen pixels) at the end of the last steering frame.
  float PreMouseX() const { return preMouseX; }
  // The owner's body, or null.
  engine::Rigidbody* Body() const;

 private:
  bool Steers() const;
  void ReadSteering();
  void SteerBody();
  void Travel();
  engine::Vec3 TravelPosition() const;
  void SetTravelPosition(const engine::Vec3& position);

  EnumMoveMode m_moveMode = EnumMoveMode::Nono;
  engine::Vec3 m_target{};
  engine::Vec3 moveDir{};  // NOLINT(readability-identifier-naming): the game's own names
  bool m_isArrivalsTarget = false;
  bool m_isLocalPos = false;
  std::function<void()> m_arrivalsCallback;
  engine::Handle<engine::Rigidbody> m_rigidbody;
  float preMouseX = 0.0f;  // NOLINT(readability-identifier-naming)
  float mouseX = 0.0f;     // NOLINT(readability-identifier-naming)
};

}  // namespace Brindle
