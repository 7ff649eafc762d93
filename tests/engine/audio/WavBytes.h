#pragma once

// A small 16-bit mono wav file made in memory, for the audio tests.

#include <cmath>
#include <cstdint>
#include <string>

namespace audiotest {

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// `seconds` of a sine tone at `rate` samples per second. `extraChunk` puts a chunk of odd size
// before the data, as some writers do, to exercise chunk padding.
inline std::string MakeWav(double seconds, std::uint32_t rate = 22050, bool extraChunk = false) {
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::string body;
  body += "WAVE";
  body += "fmt ";
  PutLe(body, 16, 4);
  PutLe(body, 1, 2);  // PCM
  PutLe(body, 1, 2);  // mono
  PutLe(body, rate, 4);
  PutLe(body, rate * 2, 4);
  PutLe(body, 2, 2);
  PutLe(body, 16, 2);
  if (extraChunk) {
    body += "LIST";
    PutLe(body, 3, 4);
    body += "abc";
    body.push_back('\0');  // padding to an even size
  }
  body += "data";
  PutLe(body, samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double value = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate) * 8000.0;
    PutLe(body, static_cast<std::uint32_t>(static_cast<std::int16_t>(value)) & 0xFFFF, 2);
  }
  std::string file = "RIFF";
  PutLe(file, static_cast<std::uint32_t>(body.size()), 4);
  return file + body;
}

}  // namespace audiotest
