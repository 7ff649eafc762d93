#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/JsonFields.h"

namespace engine {

// Loads a built-in data asset: Paths::BuiltinResourcesDir()/<name>.json read into a new T
// (default-constructed, then its Reflect fields read from the document's top-level object).
// A missing file, unparsable JSON or any field error (a wrong type, an unknown key) is logged as
// an error naming the file and the field path, and gives null.
template <class T>
std::shared_ptr<T> LoadBuiltinAsset(std::string_view name);

// The non-template part: reads and parses the file; null (after logging) when it fails.
// `fileForErrors` receives the path used, for messages. Each field error logs as one line.
std::unique_ptr<nlohmann::json> ReadBuiltinAssetJson(std::string_view name, std::string& fileForErrors);
void LogFieldErrors(const std::vector<FieldError>& errors);

template <class T>
std::shared_ptr<T> LoadBuiltinAsset(std::string_view name) {
  std::string file;
  auto json = ReadBuiltinAssetJson(name, file);
  if (!json) return nullptr;
  auto asset = std::make_shared<T>();
  std::vector<FieldError> errors;
  JsonFieldReader reader(*json, errors, file + ":");
  asset->Reflect(reader);
  reader.CheckUnknownKeys();
  if (!errors.empty()) {
    LogFieldErrors(errors);
    return nullptr;
  }
  return asset;
}

}  // namespace engine
