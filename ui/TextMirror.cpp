#include "ui/TextMirror.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

namespace Brindle {

void TextMirror::LateTick() {
  const engine::SceneObject* parent = Owner().Parent();
  const engine::Text* source = parent != nullptr ? parent->GetComponent<engine::Text>() : nullptr;
  engine::Text* face = GetComponent<engine::Text>();
  if (source == nullptr || face == nullptr) return;
  // Compared first: setting a text, even the same one, rebuilds its geometry.
  if (face->GetText() != source->GetText()) face->SetText(source->GetText());
}

}  // namespace Brindle
