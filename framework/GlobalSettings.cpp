#include "framework/GlobalSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/DataAsset.h"
#include "framework/SettingsFile.h"

namespace TovikFrameWork {
namespace {

constexpr const char* AssetName = "GlobalSettings";
constexpr const char* GroupName = "GameSettings";

std::uint64_t GameShape() {
  static const std::uint64_t shape = SettingsFile::ShapeOf<GameSettings>(GroupName);
  return shape;
}

[[noreturn]] void ThrowFileError(int error, const std::filesystem::path& file, const char* what) {
  throw std::system_error(error, std::generic_category(),
                          "GlobalSettings: cannot " + std::string(what) + " " + file.string());
}

// Writes `bytes` to `file` through a temporary file beside it that is flushed to disk and then
// renamed over it, so `file` holds either its old content or the new one, never a torn mix.
void ReplaceFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowFileError(errno, temp, "create");

  const auto fail = [&](const char* what) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    ThrowFileError(error, temp, what);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail("flush");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowFileError(error, temp, "close");
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowFileError(error, file, "replace");
  }
  // Make the rename itself durable. The new file is in place already, so a folder that cannot be
  // flushed is no reason to report the save as failed.
  const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

const std::shared_ptr<GlobalSettings>& GlobalSettings::Instance() {
  if (!instance) instance = engine::LoadBuiltinAsset<GlobalSettings>(AssetName);
  return instance;
}

bool GlobalSettings::RequireLoaded() {
  if (Instance()) return true;
  engine::Log::Error(std::string("GlobalSettings: the built-in resource \"") + AssetName + "\" (" +
                     (engine::Paths::BuiltinResourcesDir() / (std::string(AssetName) + ".json")).string() +
                     ") is missing or unreadable; the game cannot start without its tuning values");
  return false;
}

std::filesystem::path GlobalSettings::FilePath() {
  return engine::Paths::PersistentDataDir() / "GlobalSettings.asset";
}

void GlobalSettings::Save() {
  const std::shared_ptr<GlobalSettings>& settings = Instance();
  if (!settings) {
    engine::Log::Error("GlobalSettings: nothing saved, the settings asset is not loaded");
    return;
  }
  ReplaceFile(FilePath(), SettingsFile::Encode(settings->_game, GameShape(), GroupName));
}

void GlobalSettings::Load() {
  const std::shared_ptr<GlobalSettings>& settings = Instance();
  if (!settings) {
    engine::Log::Error("GlobalSettings: the settings file is not read, the settings asset is not loaded");
    return;
  }
  const std::filesystem::path file = FilePath();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;  // first start: the asset's values stand

  std::string problem;
  GameSettings loaded;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = "cannot open it";
  } else {
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (in.bad()) {
      problem = "cannot read it";
    } else {
      SettingsFile::Decode(bytes, loaded, GameShape(), GroupName, problem);
    }
  }
  in.close();

  if (problem.empty()) {
    settings->_game = std::move(loaded);
    return;
  }
  engine::Log::Error("GlobalSettings: " + file.string() + ": " + problem);
  engine::Log::Error("读取数据失败，删除旧配置");
  if (!std::filesystem::remove(file, ec) && ec) {
    engine::Log::Error("GlobalSettings: cannot delete " + file.string() + ": " + ec.message());
  }
}

}  // namespace TovikFrameWork
