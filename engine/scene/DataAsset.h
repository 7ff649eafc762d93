#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/JsonFields.h"

namespace engine {

// Loads a built-in data asset: Paths::BuiltinResourcesDir()/<name>.json read into a new T
// (default-constructed, then its Reflect fields read from the document's top-level object).
// A missing or unreadable file, text that is not JSON (a number beyond a double and nesting
// deeper than MaxJsonDepth included) or any field error (a wrong type, an unknown key) is logged
// as an error naming the file and the field path, and gives null.
template <class T>
std::shared_ptr<T> LoadBuiltinAsset(std::string_view name);

// As LoadBuiltinAsset, from the asset's text already read; `fileForErrors` names it in errors.
template <class T>
std::shared_ptr<T> ReadDataAssetText(std::string_view text, const std::string& fileForErrors);

// The non-template parts: read and parse the file, or parse text; null (after logging) when it
// fails. `fileForErrors` receives the path used, for messages. Each field error logs as one line.
std::unique_ptr<nlohmann::json> ReadBuiltinAssetJson(std::string_view name, std::string& fileForErrors);
std::unique_ptr<nlohmann::json> ParseBuiltinAssetJson(std::string_view text,
                                                      const std::string& fileForErrors);
void LogFieldErrors(const std::vector<FieldError>& errors);

// A new T with its fields read from an asset's parsed document; null after logging field errors.
template <class T>
std::shared_ptr<T> ReadDataAsset(const nlohmann::json& json, const std::string& file) {
  auto asset = std::make_shared<T>();
  std::vector<FieldError> errors;
  JsonFieldReader reader(json, errors, file + ":");
  asset->Reflect(reader);
  reader.CheckUnknownKeys();
  if (!errors.empty()) {
    LogFieldErrors(errors);
    return nullptr;
  }
  return asset;
}

template <class T>
std::shared_ptr<T> LoadBuiltinAsset(std::string_view name) {
  std::string file;
  auto json = ReadBuiltinAssetJson(name, file);
  if (!json) return nullptr;
  return ReadDataAsset<T>(*json, file);
}

template <class T>
std::shared_ptr<T> ReadDataAssetText(std::string_view text, const std::string& fileForErrors) {
  auto json = ParseBuiltinAssetJson(text, fileForErrors);
  if (!json) return nullptr;
  return ReadDataAsset<T>(*json, fileForErrors);
}

}  // namespace engine
