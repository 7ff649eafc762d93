#pragma once

#include <string_view>

namespace engine {

// The engine's named object layers. Documents give an object's layer as its number.
class Layers {
 public:
  static constexpr int Default = 0;
  static constexpr int UI = 1;
  // The number of a layer name ("Default", "UI"); -1 for a name the engine does not know.
  static int NameToLayer(std::string_view name) {
    if (name == "Default") return Default;
    if (name == "UI") return UI;
    return -1;
  }
};

}  // namespace engine
