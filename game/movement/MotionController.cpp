/*
 * Treats the animators below one entity as a group and can push its rigid bodies. Initial has to
 * run first: the playback methods work on the handles it gathered and pass over animators
 * destroyed since.
 */
#include "game/movement/MotionController.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/Animator.h"
#include "game/entities/BaseEntity.h"

namespace Brindle {

void MotionController::Initial(BaseEntity* obj) {
  BaseController::Initial(obj);
  // Cleared before the null test, so rebinding to null drops the previous entity's animators.
  m_anim.clear();
  if (obj == nullptr) return;
  std::vector<engine::Animator*> found;
  obj->Owner().GetComponentsInChildren(found);
  m_anim.assign(found.begin(), found.end());
}

void MotionController::Active(bool isActive) {
  for (const engine::Handle<engine::Animator>& anim : m_anim) {
    if (engine::Animator* animator = anim.Get()) animator->SetEnabled(isActive);
  }
}

void MotionController::Play(std::string_view animClip, bool isSource) {
  for (const engine::Handle<engine::Animator>& anim : m_anim) {
    engine::Animator* animator = anim.Get();
    if (animator == nullptr) continue;
    if (isSource) {
      animator->Play(animClip, 0, 0.0f);
    } else {
      animator->Play(animClip, engine::Animator::NoLayer, engine::Animator::NoTime);
    }
  }
}

// Bodies are gathered anew on each call, unlike the animators, so ones added since Initial are
// pushed too.
void MotionController::AddForce() {
  if (m_self == nullptr) return;
  std::vector<engine::Rigidbody*> bodies;
  m_self->Owner().GetComponentsInChildren(bodies);
  for (engine::Rigidbody* body : bodies) {
    if (!body->IsKinematic())
      body->AddForce(engine::Vec3{-1.0f, 0.0f, 0.0f}, engine::ForceMode::VelocityChange);
  }
}

}  // namespace Brindle
