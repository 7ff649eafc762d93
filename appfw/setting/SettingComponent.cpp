/*
 * Keeps typed settings in one JSON object in memory and moves them to and from a single file.
 * Creation loads the file, getters check the stored type, setters mark the store as changed, and
 * shutdown saves only when that mark is set. The value in memory is an object at all times, since
 * key lookups and inserts depend on it, so loading rejects any other JSON. A damaged file that
 * could not be moved aside blocks the save at shutdown, but an explicit save still replaces it.
 */
#include "appfw/setting/SettingComponent.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/Paths.h"
#include "engine/platform/StoredFile.h"

namespace appfw {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* FileName = "Settings.json";

// The float's shortest decimal form as a double, so that 0.3f is written "0.3" and reads back as
// the same float.
double FloatAsDouble(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) return static_cast<double>(value);
  double parsed = 0.0;
  std::from_chars(text, end, parsed);
  return parsed;
}

}  // namespace

std::string SettingComponent::FilePath() {
  return (engine::Paths::PersistentDataDir() / FileName).string();
}

void SettingComponent::OnCreated() {
  FrameworkComponent::OnCreated();
  Load();
}

void SettingComponent::OnShutdown(ShutdownType /*type*/) {
  if (m_dirty && !m_unreadable) Save();
}

bool SettingComponent::Load() {
  // All three are reset before reading, so each early return below leaves an empty, unchanged
  // store. Edits that were not saved are dropped.
  m_values = Json::object();
  m_dirty = false;
  m_unreadable = false;
  const fs::path file = FilePath();
  const engine::StoredFileRead read = engine::ReadStoredFile(file);
  if (read.status == engine::StoredFileStatus::Missing) return true;
  std::string problem = read.problem;
  std::optional<Json> parsed;
  if (read.status == engine::StoredFileStatus::Read) {
    parsed = engine::ParseJson(read.bytes, problem);
    if (parsed && !parsed->is_object()) {
      parsed.reset();
      problem = "not a JSON object";
    }
  }
  // Three cases end here: the read failed, the text did not parse, or it parsed to something else
  // than an object, such as [1, 2].
  if (!parsed) {
    const engine::DamagedEntryOutcome aside = engine::SetAside(file);
    engine::Log::Error("settings: " + file.string() + " is damaged (" + problem + "); " + aside.clause +
                       " and settings start empty");
    // Whatever is still in the way is not written over: it may be all that is left of them.
    m_unreadable = !aside.cleared;
    return false;
  }
  m_values = std::move(*parsed);
  return true;
}

bool SettingComponent::Save() {
  const fs::path file = FilePath();
  // Text that is not valid UTF-8 is written with replacement characters rather than failing.
  const std::string text = m_values.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  const engine::FileReplaceResult result = engine::ReplaceFile(file, text);
  if (!result) {
    engine::Log::Error("settings: cannot save " + file.string() + " (" + result.what + ": " +
                       result.error.message() + "); the stored settings are unchanged");
    return false;
  }
  // Only a completed write clears the flags. After a failure m_dirty stays set, so shutdown tries
  // again unless m_unreadable forbids it.
  m_dirty = false;
  m_unreadable = false;
  return true;
}

std::size_t SettingComponent::Count() const {
  return m_values.size();
}

bool SettingComponent::HasSetting(std::string_view key) const {
  return Find(key) != nullptr;
}

void SettingComponent::RemoveSetting(std::string_view key) {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return;
  m_values.erase(it);
  m_dirty = true;
}

void SettingComponent::RemoveAllSettings() {
  if (m_values.empty()) return;
  m_values = Json::object();
  m_dirty = true;
}

bool SettingComponent::GetBool(std::string_view key, bool fallback) const {
  const Json* value = Find(key);
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

void SettingComponent::SetBool(std::string_view key, bool value) {
  Store(key, Json(value));
}

int SettingComponent::GetInt(std::string_view key, int fallback) const {
  const Json* value = Find(key);
  if (value == nullptr) return fallback;
  // The unsigned case comes first because is_number_integer is true for unsigned values too.
  // Parsed non-negative numbers are unsigned while SetInt stores signed ones, so a setting can
  // change branch after a reload. Read as int64, 18446744073709551615 would become -1 and pass the
  // range check; here it gives the fallback.
  if (value->is_number_unsigned()) {
    const auto raw = value->get<std::uint64_t>();
    return raw <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(raw)
                                                                              : fallback;
  }
  if (value->is_number_integer()) {
    const auto raw = value->get<std::int64_t>();
    return raw >= std::numeric_limits<int>::min() && raw <= std::numeric_limits<int>::max()
               ? static_cast<int>(raw)
               : fallback;
  }
  return fallback;
}

void SettingComponent::SetInt(std::string_view key, int value) {
  Store(key, Json(value));
}

float SettingComponent::GetFloat(std::string_view key, float fallback) const {
  const Json* value = Find(key);
  if (value == nullptr || !value->is_number_float()) return fallback;
  const double raw = value->get<double>();
  // A hand-written number beyond the float range has no float form (converting it is undefined).
  if (!(std::fabs(raw) <= static_cast<double>(std::numeric_limits<float>::max()))) return fallback;
  return static_cast<float>(raw);
}

void SettingComponent::SetFloat(std::string_view key, float value) {
  // JSON has no form for NaN or the infinities; such a value would be written as null and lost.
  if (!std::isfinite(value)) {
    engine::Log::Error("settings: refused to store " + std::string(key) + " = " + std::to_string(value) +
                       ", which is not a finite number");
    return;
  }
  // 2.0f is held as a floating-point number and written as 2.0, so GetFloat still accepts it after
  // a reload.
  Store(key, Json(FloatAsDouble(value)));
}

std::string SettingComponent::GetString(std::string_view key, std::string_view fallback) const {
  const Json* value = Find(key);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

void SettingComponent::SetString(std::string_view key, std::string_view value) {
  Store(key, Json(std::string(value)));
}

// The pointer refers into m_values and is good only until the store next changes; the getters copy
// from it at once.
const Json* SettingComponent::Find(std::string_view key) const {
  const auto it = m_values.find(key);
  return it == m_values.end() ? nullptr : &*it;
}

// Adds a new key or replaces the old value whatever its type. m_dirty is set even when the value
// stays the same.
void SettingComponent::Store(std::string_view key, Json value) {
  m_values[std::string(key)] = std::move(value);
  m_dirty = true;
}

}  // namespace appfw
