/*
 * Passes an icon's picture, start point and arrival callback to a UITweenPosition, which does the
 * moving. A missing image or tween is skipped without a message.
 */
#include "ui/ItemGetAnim.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiImage.h"
#include "framework/UITweenPosition.h"

namespace Brindle {

void ItemGetAnim::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "Icon", Icon);
  engine::Field(visitor, "tween", tween);
  engine::Field(visitor, "IsPlaying", IsPlaying);
}

void ItemGetAnim::OnCreated() {
  // Read once at creation, so moving this object later does not move the end of the flight.
  if (TovikFrameWork::UITweenPosition* flight = tween.Get()) flight->Target = GetTransform().Position();
}

void ItemGetAnim::SetData(engine::Sprite icon, std::function<void()> callback, engine::Vec3 sourcePos) {
  if (engine::UiImage* image = Icon.Get()) image->SetSprite(std::move(icon));
  if (TovikFrameWork::UITweenPosition* flight = tween.Get()) {
    flight->Source = sourcePos;
    // Assigned rather than added, so the callback of an earlier flight is dropped.
    flight->FinishEvent = std::move(callback);
  }
}

void ItemGetAnim::Play() {
  if (TovikFrameWork::UITweenPosition* flight = tween.Get()) flight->Play();
}

void ItemGetAnim::Reset() {
  Owner().SetActive(false);
}

}  // namespace Brindle
