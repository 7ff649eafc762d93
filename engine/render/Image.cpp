/*
 * Moves RGBA8 pictures between memory and files through stb. Reading goes through stb's decoder,
 * from a path or from bytes, and both ways end in one helper that copies the pixels out and frees
 * stb's buffer. Writing streams the encoded PNG into a temporary file that takes the target's
 * place only once it is complete.
 */
#include "engine/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

std::uint32_t Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Four bytes per pixel, rows packed without padding: in an image 4 wide, x = 1, y = 2 starts at
  // byte (2 * 4 + 1) * 4 = 36.
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  // The fields are public, so the buffer may be shorter than width and height claim.
  if (at + 3 >= rgba.size()) return 0;
  return (std::uint32_t{rgba[at]} << 24) | (std::uint32_t{rgba[at + 1]} << 16) |
         (std::uint32_t{rgba[at + 2]} << 8) | std::uint32_t{rgba[at + 3]};
}

namespace {
// Carries the file and a sticky result through stb's callback, which returns nothing and so cannot
// report a short write itself.
struct PngSink {
  std::FILE* file = nullptr;
  bool ok = true;
};

void WriteToSink(void* context, void* data, int size) {
  auto* sink = static_cast<PngSink*>(context);
  if (std::fwrite(data, 1, static_cast<std::size_t>(size), sink->file) != static_cast<std::size_t>(size))
    sink->ok = false;
}
}  // namespace

bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    const std::string text = "PNG: cannot write " + path.string() + ": " + why;
    Log::Error(text);
    if (error != nullptr) *error = text;
    return false;
  };
  // stb reads width * height * 4 bytes without knowing the buffer's length, so a mismatch would
  // read past its end.
  if (image.Empty() ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return fail("the image is empty or its pixels do not match its size");

  // Written beside the target and renamed over it, so a failed write leaves the old file whole.
  std::filesystem::path temp = path;
  temp += ".part";
  std::FILE* file = std::fopen(temp.string().c_str(), "wb");
  if (file == nullptr) return fail(std::strerror(errno));
  PngSink sink{file, true};
  const int written = stbi_write_png_to_func(WriteToSink, &sink, image.width, image.height, 4,
                                             image.rgba.data(), image.width * 4);
  // Buffered bytes may fail to reach the disk only now, so both results count. The file is closed
  // on success and failure alike, before it is removed or renamed.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (written == 0 || !sink.ok || !flushed || !closed) {
    std::filesystem::remove(temp, ec);
    return fail("writing failed");
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail(ec.message());
  }
  return true;
}

namespace {

// Takes over `pixels`: they are copied into `out` and freed here, so callers must not use them
// afterwards.
bool TakePixels(stbi_uc* pixels, int w, int h, std::string_view name, Image& out) {
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    Log::Error("PNG: cannot read " + std::string(name) + ": " + (reason != nullptr ? reason : "unknown"));
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool ReadPng(const std::filesystem::path& path, Image& out) {
  out = Image{};
  int w = 0;
  int h = 0;
  int channels = 0;
  // The final 4 asks for RGBA whatever the file stores; `channels` receives the file's own count
  // and is not used.
  stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  return TakePixels(pixels, w, h, path.string(), out);
}

bool DecodePng(std::string_view bytes, std::string_view name, Image& out) {
  out = Image{};
  // stb takes the length as an int, so a larger size would be cut by the cast below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    Log::Error("PNG: cannot read " + std::string(name) + ": too large");
    return false;
  }
  int w = 0;
  int h = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  return TakePixels(pixels, w, h, name, out);
}

}  // namespace engine
