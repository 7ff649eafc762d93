/*
 * Reads and parses the JSON of built-in assets for the templates in the header. Failures are
 * logged here and reach the caller as null, so callers need not log them again.
 */
#include "engine/scene/DataAsset.h"

#include <filesystem>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/StoredFile.h"

namespace engine {

std::unique_ptr<nlohmann::json> ReadBuiltinAssetJson(std::string_view name, std::string& fileForErrors) {
  const std::filesystem::path file = Paths::BuiltinResourcesDir() / (std::string(name) + ".json");
  // Set before the file is read, so the caller has the path for its field errors as well as the
  // messages below.
  fileForErrors = file.string();
  const StoredFileRead read = ReadStoredFile(file);
  // A missing file and one that cannot be read get separate messages, as only the second has a
  // problem text to add.
  if (read.status == StoredFileStatus::Missing) {
    Log::Error("missing built-in resource '" + std::string(name) + "' (" + fileForErrors + ")");
    return nullptr;
  }
  if (read.status == StoredFileStatus::Unreadable) {
    Log::Error("built-in resource '" + std::string(name) + "' cannot be read (" + fileForErrors +
               "): " + read.problem);
    return nullptr;
  }
  return ParseBuiltinAssetJson(read.bytes, fileForErrors);
}

std::unique_ptr<nlohmann::json> ParseBuiltinAssetJson(std::string_view text,
                                                      const std::string& fileForErrors) {
  std::string error;
  std::optional<nlohmann::json> json = ParseJson(text, error);
  if (!json) {
    Log::Error(fileForErrors + ": " + error);
    return nullptr;
  }
  return std::make_unique<nlohmann::json>(std::move(*json));
}

void LogFieldErrors(const std::vector<FieldError>& errors) {
  for (const FieldError& error : errors) Log::Error(FormatFieldError(error));
}

}  // namespace engine
