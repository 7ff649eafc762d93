#include "game/movement/MoveController.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "game/entities/Entity_Player.h"

namespace Brindle {
namespace {

using engine::Vec3;
namespace math = engine::math;

// A drag across the whole screen width in one frame asks for this many world units of offset.
constexpr float OffsetPerScreenWidth = 300.0f;
// Per-frame blend of the offset toward the drag, and toward 0 at a bound.
constexpr float DragBlend = 0.3f;
constexpr float EdgeBlend = 0.15f;
// Arrival is tested against this multiple of one step's travel.
constexpr float ArrivalSlack = 1.1f;

TovikFrameWork::GlobalSettings* Settings() {
  return TovikFrameWork::GlobalSettings::Instance().get();
}

}  // namespace

MoveController::~MoveController() = default;

engine::Rigidbody* MoveController::Body() const {
  return m_rigidbody.Get();
}

void MoveController::Initial(BaseEntity* obj) {
  BaseController::Initial(obj);
  m_rigidbody = obj != nullptr ? obj->GetComponent<engine::Rigidbody>() : nullptr;
  if (obj != nullptr && !m_rigidbody) {
    engine::Log::Warning("MoveController: the entity " + obj->Owner().Name() +
                         " has no rigid body; its velocity and steering do nothing");
  }
  if (engine::Rigidbody* body = Body()) body->SetVelocity(Vec3::Zero());
}

void MoveController::OnReset() {
  if (engine::Rigidbody* body = Body()) body->SetVelocity(Vec3::Zero());
  m_moveMode = EnumMoveMode::Nono;
  m_target = Vec3::Zero();
  m_arrivalsCallback = nullptr;
  m_isArrivalsTarget = false;
  m_isLocalPos = false;
  moveDir = Vec3::Zero();
  m_curSpeed = 0.0f;
  m_upSpeed = 0.0f;
}

void MoveController::Stop() {
  velocity = Vec3::Zero();
  if (engine::Rigidbody* body = Body()) body->SetVelocity(Vec3::Zero());
}

void MoveController::SetPosition(const Vec3& target, bool isWorldPoint) {
  if (m_self == nullptr) return;
  engine::Transform& transform = m_self->GetTransform();
  if (isWorldPoint) {
    transform.SetPosition(target);
  } else {
    transform.SetLocalPosition(target);
  }
}

void MoveController::SetSpeed(float target) {
  m_curSpeed = target;
}

void MoveController::SetSpeed(const Vec3& target) {
  if (engine::Rigidbody* body = Body()) body->SetVelocity({body->Velocity().x, target.y, target.z});
  velocity = target;
}

void MoveController::SetUpYAxis(float target) {
  if (m_self == nullptr) return;
  engine::Transform& transform = m_self->GetTransform();
  const Vec3 position = transform.Position();
  transform.SetPosition({position.x, target, position.z});
}

void MoveController::AddForce() {
  if (engine::Rigidbody* body = Body()) body->AddForce(velocity, engine::ForceMode::VelocityChange);
}

void MoveController::AddForce(const Vec3& newVelocity) {
  velocity = newVelocity;
  AddForce();
}

void MoveController::SetTarget(const Vec3& target, bool isLocalPos, std::function<void()> arrivalsCallback) {
  m_moveMode = EnumMoveMode::ToTarget;
  m_target = target;
  m_isLocalPos = isLocalPos;
  moveDir = (target - TravelPosition()).Normalized();
  m_isArrivalsTarget = false;
  m_arrivalsCallback = std::move(arrivalsCallback);
}

void MoveController::SetDTargetByDir(const Vec3& dir, bool isLocalPos) {
  moveDir = dir;
  m_moveMode = EnumMoveMode::ToDirection;
  m_isArrivalsTarget = false;
  m_isLocalPos = isLocalPos;
}

void MoveController::ArrivalsTarget() {
  m_isArrivalsTarget = true;
  // A copy, so that a callback that sets a new target (and so replaces the stored one) does not
  // free the callback that is running.
  if (m_arrivalsCallback) {
    const std::function<void()> callback = m_arrivalsCallback;
    callback();
  }
}

void MoveController::HorizontalMove(const Vec3& horizonPos) {
  engine::Rigidbody* body = Body();
  TovikFrameWork::GlobalSettings* settings = Settings();
  if (body == nullptr || settings == nullptr) return;
  const engine::Vec2 bounds = settings->UnSerializable().HorizontalSize;
  const Vec3 position = body->Position();
  float x = position.x + horizonPos.x;
  if (x < bounds.x) x = bounds.x;
  if (x > bounds.y) x = bounds.y;
  body->SetPosition(Vec3::Lerp(position, {x, position.y, position.z}, 0.5f));
}

void MoveController::StopHorizontalSpeed() {
  if (engine::Rigidbody* body = Body()) body->SetVelocity({0.0f, velocity.y, velocity.z});
}

void MoveController::SetClick() {
  preMouseX = engine::Input::Position().x;
}

bool MoveController::Steers() const {
  if (m_self == nullptr || m_self->EntityType != EnumEntityObject::Player) return false;
  // An entity that only carries the player's code has no sprint, so it always steers.
  const auto* player = dynamic_cast<const Entity_Player*>(m_self);
  return player == nullptr || !player->m_isSprint;
}

void MoveController::OnUpdate() {
  SetSpeed(velocity);
  if (Steers()) ReadSteering();
}

void MoveController::ReadSteering() {
  using engine::Input;
  TovikFrameWork::GlobalSettings* settings = Settings();
  if (settings == nullptr) return;
  const float pointerX = Input::Position().x;
  if (Input::PressedThisFrame()) preMouseX = pointerX;

  // Pixels dragged this frame, positive to the right. A steering key drags as a finger at a
  // steady speed would, so the keys share the smoothing and the bounds below; a finger on the
  // screen takes precedence over the keys.
  float delta = 0.0f;
  if (Input::IsHeld()) {
    delta = pointerX - preMouseX;
  } else if (const int axis = Input::SteerAxis(); axis != 0) {
    delta = static_cast<float>(axis) * static_cast<float>(Input::ScreenWidth()) *
            engine::Time::UnscaledDeltaTime() / KeySteerSecondsPerScreen;
  } else {
    mouseX = 0.0f;
    return;
  }

  const engine::Vec2 bounds = settings->UnSerializable().HorizontalSize;
  const float lx = m_self->GetTransform().LocalPosition().x;
  // Pushing outward (or holding still) at a bound lets the offset die away instead of pressing
  // against the bound; a drag back inward is followed as anywhere else.
  const bool outwardAtLeft = delta <= 0.0f && math::Approximately(lx, bounds.x);
  const bool outwardAtRight = delta >= 0.0f && math::Approximately(lx, bounds.y);
  if (outwardAtLeft || outwardAtRight) {
    mouseX = math::Lerp(mouseX, 0.0f, EdgeBlend);
  } else {
    const float wanted = delta * OffsetPerScreenWidth / static_cast<float>(Input::ScreenWidth());
    mouseX = math::Clamp(math::Lerp(mouseX, wanted, DragBlend), bounds.x, bounds.y);
  }
  preMouseX = pointerX;
}

void MoveController::OnFixedUpdate() {
  if (Steers()) SteerBody();
  Travel();
}

void MoveController::SteerBody() {
  engine::Rigidbody* body = Body();
  TovikFrameWork::GlobalSettings* settings = Settings();
  if (body == nullptr || settings == nullptr) return;
  const engine::Vec2 bounds = settings->UnSerializable().HorizontalSize;
  const Vec3 p = body->Position();
  float x = math::Lerp(p.x, p.x + mouseX, engine::Time::FixedDeltaTime() * settings->Game().HorizontalSpeed);
  if (x < bounds.x) {
    x = bounds.x;
  } else if (x > bounds.y) {
    x = bounds.y;
  }
  body->SetPosition({x, p.y, p.z});
}

void MoveController::Travel() {
  if (m_self == nullptr || m_curSpeed <= 0.0f || moveDir == Vec3::Zero() || m_isArrivalsTarget) return;
  if (m_moveMode == EnumMoveMode::ToTarget) moveDir = (m_target - TravelPosition()).Normalized();
  const float step = m_curSpeed * engine::Time::FixedDeltaTime();
  SetTravelPosition(TravelPosition() + moveDir * step);
  if (m_moveMode != EnumMoveMode::ToTarget) return;
  // Not snapped onto the target: the entity stops within about one step of it.
  if (Vec3::Distance(TravelPosition(), m_target) <= step * ArrivalSlack) ArrivalsTarget();
}

Vec3 MoveController::TravelPosition() const {
  if (m_self == nullptr) return Vec3::Zero();
  const engine::Transform& transform = m_self->GetTransform();
  return m_isLocalPos ? transform.LocalPosition() : transform.Position();
}

void MoveController::SetTravelPosition(const Vec3& position) {
  engine::Transform& transform = m_self->GetTransform();
  if (m_isLocalPos) {
    transform.SetLocalPosition(position);
  } else {
    transform.SetPosition(position);
  }
}

}  // namespace Brindle
