#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

// What went wrong in ReplaceFile: the error and a short description naming the file and the
// step ("cannot write /data/x.tmp"). `error` is empty when the file was replaced.
struct FileReplaceResult {
  std::error_code error;
  std::string what;
  explicit operator bool() const { return !error; }
};

// Writes `data` to a temporary file beside `file`, flushes it to disk and renames it over
// `file`, so that `file` holds either its old content or the new one and never a torn mix: a
// failed or interrupted save leaves what was stored before. The temporary file is removed when
// anything fails. Every save has a temporary of its own ("<file>.tmp-<process>-<n>"), so saves of
// two processes (or threads) into one folder never write into each other's file.
FileReplaceResult ReplaceFile(const std::filesystem::path& file, std::string_view data);

// Deletes the temporaries that saves into `dir` left when their process ended before the save
// did (a kill, a crash, a power cut). Those of processes still running are left to finish.
// Returns how many were deleted; one that cannot be deleted is logged.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& dir);

}  // namespace engine
