#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An RGBA8 picture in memory, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  bool Empty() const { return width <= 0 || height <= 0; }
  // The pixel at column x, row y (0 = top) as 0xRRGGBBAA; 0 outside the image.
  std::uint32_t Pixel(int x, int y) const;
};

// Writes `image` as a PNG file. On failure logs an error naming the file, fills `error` when
// given, leaves any existing file as it was and returns false.
bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);
// Reads a PNG (or any picture stb_image knows) as RGBA8. On failure logs naming the file and
// returns false with `out` empty.
bool ReadPng(const std::filesystem::path& path, Image& out);
// The same for a picture's bytes already read; `name` is what the log names.
bool DecodePng(std::string_view bytes, std::string_view name, Image& out);

}  // namespace engine
