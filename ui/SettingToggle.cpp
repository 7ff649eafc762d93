/*
 * Paints an on/off state onto a track, a knob and a caption, each looked up through its handle and
 * skipped when absent.
 */
#include "ui/SettingToggle.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace Brindle {

void SettingToggle::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "KnobOnX", KnobOnX);
  engine::Field(v, "KnobOffX", KnobOffX);
  engine::Field(v, "OnColor", OnColor);
  engine::Field(v, "OffColor", OffColor);
  engine::Field(v, "m_track", m_track);
  engine::Field(v, "m_knob", m_knob);
  engine::Field(v, "m_txtState", m_txtState);
}

void SettingToggle::SetOn(bool on) {
  m_on = on;
  if (engine::UiImage* track = m_track.Get()) track->SetColor(on ? OnColor : OffColor);
  if (engine::RectTransform* knob = m_knob.Get()) {
    // Read first because x and y are set together: the default positions move x to 48 or -48 while
    // y stays as it was.
    const engine::Vec2 at = knob->AnchoredPosition();
    knob->SetAnchoredPosition({on ? KnobOnX : KnobOffX, at.y});
  }
  if (engine::Text* state = m_txtState.Get()) state->SetText(on ? "开" : "关");
}

}  // namespace Brindle
