#pragma once

#include <string>
#include <string_view>

namespace engine {

// The key-value preference store: small named values (integers, floats, texts) kept across runs
// in Paths::PersistentDataDir()/preferences.json. Main thread only.
//
// The file is read on first use, and again whenever the data folder has changed since it was
// read. Changes stay in memory until Save(); a run that never saves writes nothing. Changes not
// saved when the data folder changes are dropped with the store of the old folder. A file that
// cannot be read or does not parse (nesting deeper than engine::MaxJsonDepth included), or
// something else than a file at its path, is reported, renamed to preferences.json.bad and
// replaced by an empty store.
class Preferences {
 public:
  static bool HasKey(std::string_view key);
  // Each getter returns `fallback` when the key is missing or holds a value of another kind.
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  // A setter replaces whatever the key held, of any kind.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store when it has unsaved changes. The new file replaces the old one only once it
  // is completely written, so a failed save (logged) leaves the old file as it was. Returns false
  // when the write failed.
  static bool Save();
  // Forgets the in-memory store and its unsaved changes; the next use reads the file again.
  static void Discard();
  // The file the store lives in for the current data folder.
  static std::string FilePath();
};

}  // namespace engine
