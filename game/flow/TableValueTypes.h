#pragma once

// Small value types that the table parsers produce where the engine has no type of its own
// (rectangles are the engine's Rect).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Brindle {

// A colour of four bytes (0 to 255 each).
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  friend bool operator==(const Vector4&, const Vector4&) = default;
};

// One element of a list read by DataTableExtension::ParseObject: a piece of text or a nested
// list.
struct ObjectElement {
  std::variant<std::string, std::vector<ObjectElement>> value;

  bool IsList() const { return std::holds_alternative<std::vector<ObjectElement>>(value); }
  // The text; only for an element that is not a list.
  const std::string& Text() const { return std::get<std::string>(value); }
  // The nested list; only for an element that is a list.
  const std::vector<ObjectElement>& List() const { return std::get<std::vector<ObjectElement>>(value); }
};

using ObjectList = std::vector<ObjectElement>;

}  // namespace Brindle
