#pragma once

// How the shell's JSON documents are read, one member at a time: an absent member keeps its
// default, members nobody asks for are ignored, and a member of the wrong JSON type makes the
// whole document fail (a nlohmann type_error, which the framework's JSON utility reports as
// "nothing parsed"). Used by the from_json functions of the build and version information.

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Brindle::JsonFieldReader {

[[noreturn]] inline void Fail(std::string_view document, std::string_view key, std::string_view expected,
                              const nlohmann::json& found) {
  throw nlohmann::json::type_error::create(302,
                                           std::string(document) + "." + std::string(key) + " must be " +
                                               std::string(expected) + ", not " + found.type_name(),
                                           nullptr);
}

// The document itself must be an object: an array, a number or null is not a document.
inline void RequireObject(const nlohmann::json& json, std::string_view document) {
  if (!json.is_object()) {
    throw nlohmann::json::type_error::create(
        302, std::string(document) + " must be a JSON object, not " + json.type_name(), nullptr);
  }
}

// Text; a null member reads as empty text.
inline void Read(const nlohmann::json& json, std::string_view document, const char* key, std::string& value) {
  const auto it = json.find(key);
  if (it == json.end()) return;
  if (it->is_null()) {
    value.clear();
  } else if (it->is_string()) {
    value = it->get<std::string>();
  } else {
    Fail(document, key, "text", *it);
  }
}

// A 32-bit integer: a JSON integer in range, or a number with no fractional part in range.
inline void Read(const nlohmann::json& json, std::string_view document, const char* key,
                 std::int32_t& value) {
  const auto it = json.find(key);
  if (it == json.end()) return;
  constexpr auto Min = std::numeric_limits<std::int32_t>::min();
  constexpr auto Max = std::numeric_limits<std::int32_t>::max();
  if (it->is_number_unsigned()) {
    const auto number = it->get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(Max)) {
      value = static_cast<std::int32_t>(number);
      return;
    }
  } else if (it->is_number_integer()) {
    const auto number = it->get<std::int64_t>();
    if (number >= Min && number <= Max) {
      value = static_cast<std::int32_t>(number);
      return;
    }
  } else if (it->is_number_float()) {
    const double number = it->get<double>();
    if (std::trunc(number) == number && number >= Min && number <= Max) {
      value = static_cast<std::int32_t>(number);
      return;
    }
  }
  Fail(document, key, "a 32-bit integer", *it);
}

// true or false; numbers and text are not flags.
inline void Read(const nlohmann::json& json, std::string_view document, const char* key, bool& value) {
  const auto it = json.find(key);
  if (it == json.end()) return;
  if (!it->is_boolean()) Fail(document, key, "true or false", *it);
  value = it->get<bool>();
}

}  // namespace Brindle::JsonFieldReader
