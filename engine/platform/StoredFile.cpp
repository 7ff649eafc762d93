#include "engine/platform/StoredFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

StoredFileRead Unreadable(std::string problem) {
  StoredFileRead result;
  result.status = StoredFileStatus::Unreadable;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

StoredFileRead ReadStoredFile(const fs::path& file) {
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer that never comes. It does
  // nothing to a regular file.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return {};
    return Unreadable("cannot open it: " + std::string(std::strerror(error)));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return Unreadable("cannot read it: " + std::string(std::strerror(error)));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Unreadable("it is " + KindOf(info.st_mode) + ", not a file");
  }
  StoredFileRead result;
  result.status = StoredFileStatus::Read;
  if (info.st_size > 0) result.bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Unreadable("cannot read it: " + std::string(std::strerror(error)));
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

namespace {

// Renames `file` to `<file>.bad`; empty on success, else why it failed.
std::string MoveAside(const fs::path& file, const fs::path& aside) {
  std::error_code error;
  // An older damaged copy in the way gives way to the newer one; a folder cannot be replaced by
  // a rename, so an empty one goes first.
  if (fs::is_directory(aside, error)) fs::remove(aside, error);
  fs::rename(file, aside, error);
  return error ? error.message() : std::string();
}

fs::path AsidePath(const fs::path& file) {
  fs::path aside = file;
  aside += ".bad";
  return aside;
}

}  // namespace

DamagedEntryOutcome SetAside(const fs::path& file) {
  const fs::path aside = AsidePath(file);
  if (const std::string why = MoveAside(file, aside); !why.empty()) {
    return {false, "it cannot be set aside (" + why + ")"};
  }
  return {true, "it is set aside as " + aside.filename().string()};
}

DamagedEntryOutcome RemoveDamaged(const fs::path& file) {
  std::error_code error;
  if (fs::remove(file, error)) return {true, "it is deleted"};
  if (!error) return {true, "it is gone"};  // removed meanwhile by someone else
  const std::string cannotDelete = error.message();
  const fs::path aside = AsidePath(file);
  if (const std::string why = MoveAside(file, aside); !why.empty()) {
    return {false, "it can be neither deleted (" + cannotDelete + ") nor set aside (" + why + ")"};
  }
  return {true,
          "it cannot be deleted (" + cannotDelete + "), so it is set aside as " + aside.filename().string()};
}

}  // namespace engine
