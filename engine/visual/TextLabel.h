#pragma once

// World-space text (the numbers on the end-score blocks). Simulated nowhere; the renderer draws
// the Active() labels with their object's world pose.
//   {"kind": "TextLabel", "text": "100", "size": 0.8, "color": "#FFFFFF", "alignment": "center",
//    "billboard": false}

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Horizontal placement of a label about its object (the 2D text widgets have their own).
enum class LabelAlignment : std::uint8_t { Left, Center, Right };

// A vertex of a label's glyph quads in world space.
struct LabelVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

// What the renderer keeps of a label between frames: its glyph quads in world space and what
// they were built from, so that a label that neither moved nor changed is not laid out again.
// Only the renderer reads and writes it.
struct LabelDrawCache {
  std::vector<LabelVertex> vertices;
  bool valid = false;
  std::uint64_t textVersion = 0;
  std::uint64_t chain = 0;  // the transform's ChainVersion()
  const void* font = nullptr;
  unsigned atlasEpoch = 0;
  Vec3 right{0, 0, 0};  // the directions it was laid out along (the camera's for a billboard)
  Vec3 up{0, 0, 0};
  float size = 0.0f;
  Color color;
  LabelAlignment alignment = LabelAlignment::Center;
};

class TextLabel : public Component {
 public:
  TextLabel();
  ~TextLabel() override;

  float size = 1.0f;  // world units per line height, > 0
  Color color = Color::White();
  LabelAlignment alignment = LabelAlignment::Center;  // horizontally about the object's origin
  // True: the text turns to face the camera; false: it faces along the object's forward (+z).
  bool billboard = false;

  const std::string& Text() const { return m_text; }  // UTF-8
  // Replaces the text (UTF-8); the version changes only when the text does.
  void SetText(std::string_view text);
  // Counts changes of the text, so a renderer can keep its laid-out glyphs until it moves.
  std::uint64_t TextVersion() const { return m_textVersion; }

  // Enabled labels whose objects are active in a live scene, in no particular order. The scene
  // owns them; the list only refers to them and is valid until the next change to any of them.
  static std::span<TextLabel* const> Active();

  // The renderer's kept state for this label (see LabelDrawCache).
  LabelDrawCache& DrawCache() const { return m_drawCache; }

  void Reflect(FieldVisitor& v) override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  static std::size_t& ActiveIndexOf(TextLabel& label) { return label.m_activeIndex; }

  std::string m_text;
  std::uint64_t m_textVersion = 0;
  std::size_t m_activeIndex = SIZE_MAX;
  mutable LabelDrawCache m_drawCache;
};

}  // namespace engine
