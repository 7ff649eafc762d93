#include "engine/platform/AssetSource.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "engine/platform/StoredFile.h"

namespace engine {

namespace {

struct SourceSlot {
  std::mutex mutex;
  std::shared_ptr<AssetSource> source;
};

SourceSlot& Slot() {
  static SourceSlot slot;
  return slot;
}

}  // namespace

void SetAssetSource(std::shared_ptr<AssetSource> source) {
  SourceSlot& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  slot.source = std::move(source);
}

std::shared_ptr<AssetSource> GetAssetSource() {
  SourceSlot& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  return slot.source;
}

std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, std::string& error) {
  // The read runs outside the lock: a slow read must not hold up another thread's look-up, and
  // the copy keeps the source alive even if it is replaced meanwhile.
  if (const std::shared_ptr<AssetSource> source = GetAssetSource()) return source->Read(file, error);
  return ReadLooseFile(file, error);
}

bool AssetFileExists(const std::filesystem::path& file) {
  if (const std::shared_ptr<AssetSource> source = GetAssetSource()) return source->Exists(file);
  return LooseFileExists(file);
}

std::optional<std::string> ReadLooseFile(const std::filesystem::path& file, std::string& error) {
  if (!LooseFileExists(file)) {
    error = "no such file (" + file.string() + ")";
    return std::nullopt;
  }
  // A read error would be thrown by the stream library; this reader reports it instead.
  StoredFileRead read = ReadStoredFile(file);
  if (read.status != StoredFileStatus::Read) {
    error = "cannot be read (" + file.string() + ")";
    return std::nullopt;
  }
  return std::move(read.bytes);
}

bool LooseFileExists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

}  // namespace engine
