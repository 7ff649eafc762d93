#pragma once

// What every fuzz target shares: a quiet log, and a data folder of its own for targets that read
// stored files (never the user's).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace fuzzsupport {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Turns the log off (a fuzzer runs millions of inputs) and makes a fresh data folder, the
// persistent data folder of this process from now on. Call once, from LLVMFuzzerInitialize.
inline const std::filesystem::path& Setup() {
  static const std::filesystem::path dir = [] {
    engine::Log::SetPrinting(false);
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("brindle-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    engine::Paths::SetPersistentDataDir(made);
    return made;
  }();
  return dir;
}

// Puts `bytes` in `file`, replacing what was there.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzzsupport
