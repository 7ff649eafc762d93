/*
 * Saves a file through a temporary and a rename, and sweeps up temporaries whose writers have
 * ended. ReplaceFile builds its names with TemporaryFor, and RemoveStaleTemporaries reads the
 * process id back out of them with WriterOf, so the name format must change in both places
 * together.
 */
#include "engine/platform/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

FileReplaceResult Failure(int error, const std::string& what, const std::filesystem::path& file) {
  return {std::error_code(error, std::generic_category()), what + " " + file.string()};
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t written = 0;
  while (written < data.size()) {
    // One write may take fewer bytes than asked: of 10 bytes it may take 6, and the next round
    // sends the other 4. Empty data skips the loop and succeeds.
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, yet the caller reports errno as the cause.
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

constexpr std::string_view TempMarker = ".tmp-";

std::filesystem::path TemporaryFor(const std::filesystem::path& file) {
  static std::atomic<unsigned long> counter{0};
  std::filesystem::path temp = file;
  // Appending to the whole path keeps the temporary in the target's folder, as rename cannot cross
  // file systems. The first save of process 1234 to "a.json" uses "a.json.tmp-1234-1".
  temp += std::string(TempMarker) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return temp;
}

// For a temporary of ours ("<file>.tmp-<pid>-<n>"), the process that writes it; 0 for the plain
// "<file>.tmp" of older builds, which no running save owns; nothing for any other name.
std::optional<pid_t> WriterOf(std::string_view name) {
  if (name.size() > 4 && name.ends_with(".tmp")) return 0;
  // The last marker counts, so a target whose own name contains ".tmp-" still parses:
  // "a.tmp-1-2.tmp-30-4" gives 30.
  const std::size_t marker = name.rfind(TempMarker);
  if (marker == std::string_view::npos || marker == 0) return std::nullopt;
  const std::string_view rest = name.substr(marker + TempMarker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pidText = rest.substr(0, dash);
  const std::string_view serial = rest.substr(dash + 1);
  long pid = 0;
  const auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  if (ec != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) return std::nullopt;
  if (serial.empty() || serial.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) {
  // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it does
  // but may not be signalled by us.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

FileReplaceResult ReplaceFile(const std::filesystem::path& file, std::string_view data) {
  const std::filesystem::path temp = TemporaryFor(file);
  // O_EXCL makes the open fail if the name exists, rather than write into a leftover from an
  // earlier process with the same id.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Failure(errno, "cannot create", temp);

  // The data is flushed before the rename; otherwise a power cut could leave the final name
  // pointing at incomplete content.
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
    // The error is copied first because close and unlink may overwrite errno.
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Failure(error, "cannot write", temp);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Failure(error, "cannot write", temp);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Failure(error, "cannot replace", file);
  }
  // Make the rename itself durable. The new file is in place already, so a folder that cannot be
  // flushed is no reason to report the save as failed.
  const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& dir) {
  std::error_code error;
  std::size_t removed = 0;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::optional<pid_t> writer = WriterOf(it->path().filename().string());
    // Writer 0 is tested first, since kill with process id 0 addresses our own process group and
    // would make a plain ".tmp" look in use.
    if (!writer || (*writer != 0 && (*writer == ::getpid() || ProcessRuns(*writer)))) continue;
    std::error_code status;
    if (!it->is_regular_file(status)) continue;
    std::error_code removeError;
    // A file already gone gives false without an error, so it is neither counted nor logged.
    if (std::filesystem::remove(it->path(), removeError)) {
      ++removed;
    } else if (removeError) {
      Log::Warning("cannot delete the unfinished save " + it->path().string() + ": " + removeError.message());
    }
  }
  return removed;
}

}  // namespace engine
