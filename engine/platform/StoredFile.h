#pragma once

// Reading the files the game keeps in its data folder (and the ones it ships) without trusting
// what sits at their paths: a folder, a named pipe or a device in the place of a file is a
// damaged file, never a reason to block or to throw. The writing side is FileReplace.h.

#include <filesystem>
#include <string>

namespace engine {

enum class StoredFileStatus {
  Read,        // `bytes` holds the whole file
  Missing,     // nothing at the path
  Unreadable,  // something is there but it cannot be read as a file; `problem` says why
};

struct StoredFileRead {
  StoredFileStatus status = StoredFileStatus::Missing;
  std::string bytes;
  std::string problem;  // "it is a folder, not a file", "cannot read it: Input/output error"
};

// Reads the whole regular file at `file`. Opening never waits (a named pipe with no writer is
// reported, not waited for) and nothing throws.
StoredFileRead ReadStoredFile(const std::filesystem::path& file);

// What happened to a damaged entry, as one clause for the log line that reports the damage:
// "it is removed", "it is set aside as Settings.json.bad", "it cannot be set aside (...)".
struct DamagedEntryOutcome {
  bool cleared = false;  // the path is free now (removed or moved away)
  std::string clause;
};

// Moves the damaged entry at `file` to `<file>.bad` (replacing an older one there).
DamagedEntryOutcome SetAside(const std::filesystem::path& file);
// Deletes the damaged entry at `file`; when it cannot be deleted (a folder with something in it)
// it is set aside instead, so whatever it held is kept.
DamagedEntryOutcome RemoveDamaged(const std::filesystem::path& file);

}  // namespace engine
