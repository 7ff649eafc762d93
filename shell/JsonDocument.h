#pragma once

// The shell's small JSON documents (build and version information) read and written through
// their reflected fields, with the engine's field reader and writer. Reading: an absent member
// keeps its default, members nobody asks for are ignored, null text reads as empty text, and a
// member of the wrong type (or a document that is not an object) makes the whole document fail
// with a nlohmann type_error naming the document and the member, which the framework's JSON
// utility reports as "nothing parsed".

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/JsonFields.h"

namespace Brindle::JsonDocument {

template <class T>
void Read(const nlohmann::json& json, std::string_view document, T& value) {
  if (!json.is_object()) {
    throw nlohmann::json::type_error::create(
        302, std::string(document) + " must be a JSON object, not " + json.type_name(), nullptr);
  }
  // Null stands for empty text in these documents; a null where a number or a flag belongs is
  // still wrong, as empty text is there.
  nlohmann::json members = json;
  for (auto& member : members) {
    if (member.is_null()) member = "";
  }
  std::vector<engine::FieldError> errors;
  engine::JsonFieldReader reader(members, errors, std::string(document));
  value.Reflect(reader);
  if (!errors.empty())
    throw nlohmann::json::type_error::create(302, engine::FormatFieldErrors(errors), nullptr);
}

template <class T>
nlohmann::json Write(T value) {
  engine::JsonFieldWriter writer;
  value.Reflect(writer);
  return writer.Result();
}

}  // namespace Brindle::JsonDocument
