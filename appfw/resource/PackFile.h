#pragma once

// The resource package: every file under the assets folder's Project/ in one packed file, made
// by brindle-pack and read by the resource component's package mode.
//
// Layout (integers little-endian):
//   header  "BRPK", format version (u32), entry count (u32), index size in bytes (u32)
//   index   per entry: path length (u16), path (UTF-8, relative to the assets folder, '/'
//           separated: "Project/Prefabs/Coin.prefab"), offset (u64, from the start of the
//           file), size (u64), CRC-32 of the contents (u32)
//   data    the contents, one after another
// The reader checks the header and every index entry against the file before anything is used,
// and each entry's CRC whenever it is read: damaged data is reported, never handed out.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AssetSource.h"

namespace appfw {

struct PackEntry {
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// One file to pack: its path relative to the assets folder and its contents.
struct PackInput {
  std::string path;
  std::string data;
};

class PackFile {
 public:
  static constexpr std::string_view Magic = "BRPK";
  static constexpr std::uint32_t FormatVersion = 1;
  static constexpr std::size_t HeaderSize = 16;

  // Opens and checks the packed file; null with `error` (naming the file and the problem) when it
  // is missing, not a package, of another format version, or its index does not fit the file.
  static std::shared_ptr<PackFile> Open(const std::filesystem::path& file, std::string& error);

  const std::filesystem::path& File() const { return m_file; }
  const std::vector<PackEntry>& Entries() const { return m_entries; }
  bool Contains(std::string_view entryPath) const;
  // The contents of the entry, or nothing with `error` when there is no such entry, it cannot be
  // read, or its CRC does not match (the message names the entry). Thread-safe.
  std::optional<std::string> Read(std::string_view entryPath, std::string& error) const;

  // The bytes of a package holding `inputs` (in the given order). Paths must be valid entry
  // paths (CheckEntryPath) and distinct; otherwise nothing with `error`.
  static std::optional<std::string> Build(const std::vector<PackInput>& inputs, std::string& error);
  // Empty when `path` can name an entry: relative, '/'-separated, no empty, "." or ".." part, and
  // at most 65535 bytes; else what is wrong with it.
  static std::string CheckEntryPath(std::string_view path);

 private:
  // Reads the `count` entries of `index` and checks each against the file (`fileSize` bytes,
  // contents from `dataStart`); false with `error` naming the entry and what is wrong.
  bool ReadEntries(std::string_view index, std::uint64_t count, std::uint64_t dataStart,
                   std::uint64_t fileSize, std::string& error);

  std::filesystem::path m_file;
  std::vector<PackEntry> m_entries;
  std::map<std::string, std::size_t, std::less<>> m_byPath;
};

// Packs every regular file under `assetsDir`/Project into `outFile`, replacing it atomically.
// Returns the number of files packed, or nothing with `error` naming the file and the problem
// (the old `outFile`, if any, is left as it was).
std::optional<std::size_t> PackAssetsFolder(const std::filesystem::path& assetsDir,
                                            const std::filesystem::path& outFile, std::string& error);

// The entry path ("Project/...") of `file` below the assets folder `root` (made canonical by the
// caller), or nothing when `file` lies outside Project/.
std::optional<std::string> ProjectEntryOf(const std::filesystem::path& root,
                                          const std::filesystem::path& file);

// The engine's asset source in package mode: files under `assetsDir`/Project come from the
// package only (one missing there does not exist, whatever lies on disk); every other path is
// read as a loose file. Thread-safe; shares the package.
class PackAssetSource final : public engine::AssetSource {
 public:
  PackAssetSource(const std::filesystem::path& assetsDir, std::shared_ptr<const PackFile> pack);

  std::optional<std::string> Read(const std::filesystem::path& file, std::string& error) override;
  bool Exists(const std::filesystem::path& file) override;
  const PackFile& Pack() const { return *m_pack; }

 private:
  std::filesystem::path m_root;
  std::shared_ptr<const PackFile> m_pack;
};

}  // namespace appfw
