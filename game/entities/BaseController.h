#pragma once

namespace Brindle {

class BaseEntity;

// The base of an entity's controllers (its move and motion controllers). The entity owns its
// controllers, so the owner pointer is valid for as long as the controller is.
class BaseController {
 public:
  BaseController() = default;
  virtual ~BaseController() = default;
  BaseController(const BaseController&) = delete;
  BaseController& operator=(const BaseController&) = delete;

  // The owning entity, or null before Initial / after OnDispose.
  BaseEntity* Self() const { return m_self; }

  // Binds the controller to its owning entity.
  virtual void Initial(BaseEntity* obj) { m_self = obj; }
  // Back to the state of a fresh run; the base keeps nothing to reset.
  virtual void OnReset() {}
  // Forgets the owner.
  virtual void OnDispose() { m_self = nullptr; }
  // Per-frame and fixed-step work; the base does none.
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}

 protected:
  BaseEntity* m_self = nullptr;
};

}  // namespace Brindle
