#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
struct Image;
}

namespace Brindle {

// Writes every Nth rendered frame as a PNG file named after its frame number
// ("frame-000010.png") into one folder, which it creates. A failed write is logged with the file's
// name and the run goes on; nothing here stops a run.
class ScreenshotWriter {
 public:
  // Creates `folder` (and its parents) when missing; a folder that cannot be made is logged, and
  // every write into it then fails and is logged in turn. `every` below 1 writes nothing.
  ScreenshotWriter(std::filesystem::path folder, std::int64_t every);

  // Whether frame `frameNumber` (1 for the first frame played) is one to write.
  bool Due(std::int64_t frameNumber) const {
    return m_every > 0 && frameNumber > 0 && frameNumber % m_every == 0;
  }
  // The file name of frame `frameNumber`: "frame-" and the number in at least six digits.
  static std::string FileName(std::int64_t frameNumber);
  // Writes `image` as the file of frame `frameNumber`. False (logged, naming the file) when the
  // image is empty or the file cannot be written.
  bool Write(const engine::Image& image, std::int64_t frameNumber);

  const std::filesystem::path& Folder() const { return m_folder; }
  std::int64_t Every() const { return m_every; }
  int WrittenCount() const { return m_written; }
  int FailedCount() const { return m_failed; }

 private:
  std::filesystem::path m_folder;
  std::int64_t m_every = 0;
  int m_written = 0;
  int m_failed = 0;
};

}  // namespace Brindle
