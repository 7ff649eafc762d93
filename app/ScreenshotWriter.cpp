/*
 * Turns rendered frames into numbered PNG files and keeps a tally of how that went. The
 * constructor prepares the folder, and Write takes its path from FileName and raises exactly one
 * of the two counters before it returns. Write does not consult Due, so choosing the frames is
 * left to the caller.
 */
#include "app/ScreenshotWriter.h"

#include <cstdio>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace Brindle {

ScreenshotWriter::ScreenshotWriter(std::filesystem::path folder, std::int64_t every)
    : m_folder(std::move(folder)), m_every(every) {
  // Due is false for every frame with such an interval, so no folder is made.
  if (m_every < 1) return;
  std::error_code ec;
  std::filesystem::create_directories(m_folder, ec);
  if (ec) {
    engine::Log::Error("brindle: cannot make the screenshot folder " + m_folder.string() + ": " +
                       ec.message());
  }
}

std::string ScreenshotWriter::FileName(std::int64_t frameNumber) {
  char name[48];
  // The longest 64-bit number gives 30 characters, which fits the buffer.
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frameNumber));
  return name;
}

bool ScreenshotWriter::Write(const engine::Image& image, std::int64_t frameNumber) {
  const std::filesystem::path file = m_folder / FileName(frameNumber);
  if (image.Empty()) {
    engine::Log::Error("brindle: no picture of frame " + std::to_string(frameNumber) + " to write to " +
                       file.string());
    ++m_failed;
    return false;
  }
  // WritePng logs the failure with the file's name and leaves an older file as it was.
  if (!engine::WritePng(file, image)) {
    ++m_failed;
    return false;
  }
  ++m_written;
  return true;
}

}  // namespace Brindle
