#pragma once

// The look of one on/off switch of the settings popup: a rounded track that turns green when on,
// a knob that sits right when on and left when off, and a caption "开" or "关". The popup owns
// the state; this only shows it. Its editor fields may be left empty (that part is not shown).

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class RectTransform;
class Text;
class UiImage;
}  // namespace engine

namespace Brindle {

class SettingToggle : public engine::Component {
 public:
  // Knob x in the track's space (canvas units): on sits right, off left.
  float KnobOnX = 48.0f;
  float KnobOffX = -48.0f;
  engine::Color OnColor{0.36f, 0.78f, 0.36f, 1.0f};
  engine::Color OffColor{0.62f, 0.62f, 0.66f, 1.0f};

  void Reflect(engine::FieldVisitor& v) override;

  // Shows the switch as on or off.
  void SetOn(bool on);
  // As last shown (false before the first SetOn).
  bool IsOn() const { return m_on; }

 private:
  engine::Handle<engine::UiImage> m_track;
  engine::Handle<engine::RectTransform> m_knob;
  engine::Handle<engine::Text> m_txtState;
  bool m_on = false;
};

}  // namespace Brindle
