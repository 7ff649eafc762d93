#include "engine/visual/TextLabel.h"

#include <array>

#include "engine/visual/VisualFields.h"

namespace engine {

namespace {

visual::ActiveList<TextLabel>& Labels() {
  // Never freed, so a label destroyed during static destruction still finds it.
  static auto* list = new visual::ActiveList<TextLabel>();
  return *list;
}

constexpr std::array<std::pair<LabelAlignment, std::string_view>, 3> AlignmentNames{{
    {LabelAlignment::Left, "left"},
    {LabelAlignment::Center, "center"},
    {LabelAlignment::Right, "right"},
}};

}  // namespace

TextLabel::TextLabel() = default;

TextLabel::~TextLabel() {
  // A label freed without its hooks (a detached tree) was never listed; one in a scene left the
  // list in OnDisabled. This keeps the list from ever holding a freed label.
  Labels().Remove(m_activeIndex, ActiveIndexOf);
}

void TextLabel::SetText(std::string_view text) {
  if (text == m_text) return;
  m_text.assign(text);
  ++m_textVersion;
}

std::span<TextLabel* const> TextLabel::Active() {
  return Labels().Items();
}

void TextLabel::Reflect(FieldVisitor& v) {
  std::string text = m_text;
  Field(v, "text", text);
  SetText(text);
  Field(v, "size", size);
  visual::Require(v, "size", size > 0.0f, "the line height must be greater than 0");
  Field(v, "color", color);
  visual::NamedField<LabelAlignment>(v, "alignment", alignment, AlignmentNames);
  Field(v, "billboard", billboard);
}

void TextLabel::OnEnabled() {
  Labels().Add(*this, m_activeIndex);
}

void TextLabel::OnDisabled() {
  Labels().Remove(m_activeIndex, ActiveIndexOf);
}

void TextLabel::OnDestroyed() {
  Labels().Remove(m_activeIndex, ActiveIndexOf);
}

}  // namespace engine
