#pragma once

// The layer's settings store: typed values (bool, int, float, text) under string keys, kept in
// memory and written to "<persistent data dir>/Settings.json" on Save. The file is a JSON object
// whose values keep their type: true/false, integers, numbers with a fraction or exponent for
// floats, strings. Main thread only.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "appfw/base/FrameworkComponent.h"

namespace appfw {

class SettingComponent final : public FrameworkComponent {
 public:
  // Loads the file.
  void OnCreated() override;
  // Saves when something changed since the last load or save (and the file could be read).
  void OnShutdown(ShutdownType type) override;

  // Reads the file again, replacing what is in memory. A missing file gives an empty store; a
  // damaged one is reported, set aside as Settings.json.bad and gives an empty store. Returns
  // false when the file was damaged or could not be read.
  bool Load();
  // Writes every value; the old file is replaced only once the new one is complete. Returns false
  // (logged, naming the file) when the write failed.
  bool Save();

  std::size_t Count() const;
  bool HasSetting(std::string_view key) const;
  void RemoveSetting(std::string_view key);
  void RemoveAllSettings();

  // Each getter returns `fallback` when the key is missing or holds a value of another type (an
  // int is not a float, nor the other way round) or a number outside the type's range. A setter
  // replaces a value of any type.
  bool GetBool(std::string_view key, bool fallback = false) const;
  void SetBool(std::string_view key, bool value);
  int GetInt(std::string_view key, int fallback = 0) const;
  void SetInt(std::string_view key, int value);
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  void SetString(std::string_view key, std::string_view value);

  // The file the store lives in.
  static std::string FilePath();

 private:
  const nlohmann::json* Find(std::string_view key) const;
  void Store(std::string_view key, nlohmann::json value);

  nlohmann::json m_values = nlohmann::json::object();
  bool m_dirty = false;       // changed since the last load or save
  bool m_unreadable = false;  // the file exists but could not be read: do not overwrite it unasked
};

}  // namespace appfw
