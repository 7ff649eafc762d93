#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace TovikFrameWork {

// Small helpers over strings and scene objects.
class ClassExpandTools {
 public:
  // True for a null or empty string.
  static bool IsNullOrEmpty(const char* str) { return str == nullptr || *str == '\0'; }
  static bool IsNullOrEmpty(std::string_view str) { return str.empty(); }

  // Replaces {0}, {1}, ... in `str` by the arguments (strings as they are, numbers in their
  // shortest exact form, bools as "True"/"False"); "{{" and "}}" stand for single braces. A
  // placeholder without a matching argument stays as written and is logged as an error.
  template <class... Args>
  static std::string ToFormat(std::string_view str, const Args&... args) {
    const std::vector<std::string> texts{ArgText(args)...};
    return FormatTexts(str, texts);
  }
  static std::string FormatTexts(std::string_view str, const std::vector<std::string>& args);

  // The object's component of kind T, added first when it has none.
  template <class T>
  static T& AddMissComponent(engine::SceneObject& go) {
    if (T* existing = go.GetComponent<T>()) return *existing;
    return go.AddComponent<T>();
  }

  // Sets the object's own active flag, only when it differs (so no enable/disable hooks run for
  // a flag that stays the same).
  static void TrySetActive(engine::SceneObject& go, bool isActive) {
    if (go.ActiveSelf() != isActive) go.SetActive(isActive);
  }

 private:
  static std::string NumberText(long long value);
  static std::string NumberText(unsigned long long value);
  static std::string NumberText(double value);
  static std::string NumberText(float value);

  template <class A>
  static std::string ArgText(const A& arg) {
    if constexpr (std::is_same_v<A, bool>) {
      return arg ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const A&, std::string_view>) {
      return std::string(std::string_view(arg));
    } else if constexpr (std::is_same_v<A, char>) {
      return std::string(1, arg);
    } else if constexpr (std::is_integral_v<A> && std::is_signed_v<A>) {
      return NumberText(static_cast<long long>(arg));
    } else if constexpr (std::is_integral_v<A>) {
      return NumberText(static_cast<unsigned long long>(arg));
    } else if constexpr (std::is_same_v<A, float>) {
      return NumberText(arg);
    } else if constexpr (std::is_floating_point_v<A>) {
      return NumberText(static_cast<double>(arg));
    } else if constexpr (std::is_enum_v<A>) {
      return ArgText(static_cast<std::underlying_type_t<A>>(arg));
    } else {
      static_assert(std::is_same_v<A, void>, "ToFormat takes strings, numbers, bools and enums");
    }
  }
};

}  // namespace TovikFrameWork
