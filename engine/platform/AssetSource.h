#pragma once

// Where the engine reads asset files (templates, scenes and the templates nested in them). By
// default they are the loose files on disk; the application framework's package mode installs a
// source that serves them from one packed file. Built-in resources (assets/Resources) are always
// read as loose files and do not come through here.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The whole contents of `file` (a full path, as AssetFile gives it), or nothing with `error`
  // naming the file and the problem. Called from any thread; implementations are thread-safe.
  virtual std::optional<std::string> Read(const std::filesystem::path& file, std::string& error) = 0;
  // Whether Read of `file` can find it (a look-up; nothing is read). Thread-safe.
  virtual bool Exists(const std::filesystem::path& file) = 0;
};

// Installs the source every asset read goes through; null goes back to the loose files. Readers
// that already hold the previous source finish with it (it lives until they let go).
void SetAssetSource(std::shared_ptr<AssetSource> source);
// The installed source, null for loose files.
std::shared_ptr<AssetSource> GetAssetSource();

// Reads `file` through the installed source. Thread-safe.
std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, std::string& error);
// Whether `file` exists in the installed source. Thread-safe.
bool AssetFileExists(const std::filesystem::path& file);

// The loose file on disk, whatever source is installed (for sources that serve only part of the
// tree). `error` is "cannot be read (<file>)" or "no such file (<file>)".
std::optional<std::string> ReadLooseFile(const std::filesystem::path& file, std::string& error);
bool LooseFileExists(const std::filesystem::path& file);

}  // namespace engine
