#pragma once

#include "engine/scene/Component.h"

namespace Brindle {

// Shows the text of the text on its parent object, on a text of its own: a face drawn over a
// darker copy gives a caption its outline while code writes only the one below. It follows in
// the late tick of every frame it is active, so a caption set during the frame is drawn whole.
class TextMirror : public engine::Component {
 public:
  void LateTick() override;
};

}  // namespace Brindle
