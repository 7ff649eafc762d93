#include "engine/platform/Preferences.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/Paths.h"
#include "engine/platform/StoredFile.h"

namespace engine {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* FileName = "preferences.json";

struct Store {
  std::optional<fs::path> loadedDir;  // the data folder `values` belongs to; none before first use
  Json values = Json::object();
  bool dirty = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

// A damaged file is moved out of the way so that the next save does not overwrite what a
// player might still want to recover.
Json Damaged(const fs::path& file, const std::string& problem) {
  const DamagedEntryOutcome aside = SetAside(file);
  Log::Error("Preferences: " + file.string() + " is damaged (" + problem + "); " + aside.clause +
             " and preferences start empty");
  return Json::object();
}

Json ReadFile(const fs::path& file) {
  const StoredFileRead read = ReadStoredFile(file);
  if (read.status == StoredFileStatus::Missing) return Json::object();
  if (read.status == StoredFileStatus::Unreadable) return Damaged(file, read.problem);
  std::string error;
  std::optional<Json> parsed = ParseJson(read.bytes, error);
  if (!parsed) return Damaged(file, error);
  if (!parsed->is_object()) return Damaged(file, "not a JSON object");
  return std::move(*parsed);
}

// The store for the current data folder, read from its file when the folder changed.
Store& Current() {
  Store& store = TheStore();
  const fs::path dir = Paths::PersistentDataDir();
  if (!store.loadedDir || *store.loadedDir != dir) {
    store.values = ReadFile(dir / FileName);
    store.loadedDir = dir;
    store.dirty = false;
  }
  return store;
}

const Json* Find(std::string_view key) {
  const Json& values = Current().values;
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}

void Put(std::string_view key, Json value) {
  Store& store = Current();
  store.values[std::string(key)] = std::move(value);
  store.dirty = true;
}

}  // namespace

bool Preferences::HasKey(std::string_view key) {
  return Find(key) != nullptr;
}

int Preferences::GetInt(std::string_view key, int fallback) {
  const Json* value = Find(key);
  if (value == nullptr || !value->is_number_integer()) return fallback;
  // A hand-edited file may hold an integer wider than int; it is not ours to narrow silently.
  if (value->is_number_unsigned()) {
    const auto wide = value->get<std::uint64_t>();
    return wide > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? fallback
                                                                              : static_cast<int>(wide);
  }
  const auto wide = value->get<std::int64_t>();
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(wide);
}

float Preferences::GetFloat(std::string_view key, float fallback) {
  const Json* value = Find(key);
  if (value == nullptr || !value->is_number_float()) return fallback;
  const double wide = value->get<double>();
  // A hand-edited number beyond the float range has no float form (converting it is undefined).
  if (!(std::fabs(wide) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    Log::Warning("Preferences: " + std::string(key) + " holds " + value->dump() +
                 ", which no float can hold; the fallback is used");
    return fallback;
  }
  return static_cast<float>(wide);
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
  const Json* value = Find(key);
  if (value == nullptr || !value->is_string()) return std::string(fallback);
  return value->get<std::string>();
}

void Preferences::SetInt(std::string_view key, int value) {
  Put(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
  Put(key, static_cast<double>(value));
}
void Preferences::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
  Store& store = Current();
  const auto it = store.values.find(key);
  if (it == store.values.end()) return;
  store.values.erase(it);
  store.dirty = true;
}

void Preferences::DeleteAll() {
  Store& store = Current();
  if (store.values.empty()) return;
  store.values = Json::object();
  store.dirty = true;
}

bool Preferences::Save() {
  Store& store = Current();
  if (!store.dirty) return true;
  // Invalid UTF-8 in a text is replaced rather than thrown on, so a save never fails over it.
  const std::string data = store.values.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  if (const FileReplaceResult saved = ReplaceFile(*store.loadedDir / FileName, data); !saved) {
    Log::Error("Preferences: " + saved.what + ": " + saved.error.message() +
               "; the stored preferences are unchanged");
    return false;
  }
  store.dirty = false;
  return true;
}

void Preferences::Discard() {
  TheStore() = Store{};
}

std::string Preferences::FilePath() {
  return (Paths::PersistentDataDir() / FileName).string();
}

}  // namespace engine
