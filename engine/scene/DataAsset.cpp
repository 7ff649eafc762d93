#include "engine/scene/DataAsset.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

std::unique_ptr<nlohmann::json> ReadBuiltinAssetJson(std::string_view name, std::string& fileForErrors) {
  const std::filesystem::path file = Paths::BuiltinResourcesDir() / (std::string(name) + ".json");
  fileForErrors = file.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Log::Error("missing built-in resource '" + std::string(name) + "' (" + fileForErrors + ")");
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("built-in resource '" + std::string(name) + "' cannot be read (" + fileForErrors + ")");
    return nullptr;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  try {
    return std::make_unique<nlohmann::json>(nlohmann::json::parse(text));
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error(fileForErrors + ": not valid JSON: " + e.what());
    return nullptr;
  }
}

void LogFieldErrors(const std::vector<FieldError>& errors) {
  for (const FieldError& error : errors) Log::Error(FormatFieldError(error));
}

}  // namespace engine
