/*
 * Works out a clip's duration by walking its headers, without decoding sound. The first twelve
 * bytes choose the path: a RIFF/WAVE start leads to the chunk walk, and other bytes are tried as
 * mp3. The wav path divides the data size by the byte rate; the mp3 path steps from frame to frame
 * and sums samples over sample rate. Both return nothing when the bytes do not fit.
 */
#include "engine/audio/ClipInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

namespace {

// The caller must make sure that four bytes exist at `at`. Going through unsigned char keeps a
// byte of 0x80 or more from filling the upper bits with ones.
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint8_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::optional<float> WavLength(std::string_view bytes) {
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = ReadLe32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      // The byte rate lies at offset 8 of the format body, so these sixteen bytes cover the read
      // below.
      if (size < 16 || body + 16 > bytes.size()) return std::nullopt;
      byteRate = ReadLe32(bytes, body + 8);
    } else if (id == "data") {
      // Data ahead of a format chunk gives no length, which also keeps a zero rate out of the
      // division.
      if (byteRate == 0) return std::nullopt;
      // Streamed files may claim more data than they hold; what is there is what plays.
      const std::size_t available = bytes.size() - body;
      const std::size_t dataSize = size < available ? size : available;
      // For example, 352800 bytes at 176400 bytes per second give 2 seconds.
      return static_cast<float>(static_cast<double>(dataSize) / byteRate);
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1u);
  }
  return std::nullopt;
}

struct FrameHeader {
  std::size_t length = 0;  // bytes, header included
  int samples = 0;
  int sampleRate = 0;
  std::size_t sideInfoEnd = 0;  // offset of the first byte after the side information
};

// An `at` beyond the end, which a wrong tag size can produce, yields nothing.
std::optional<FrameHeader> ReadFrameHeader(std::string_view bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return std::nullopt;
  const std::uint8_t b1 = Byte(bytes, at + 1);
  const std::uint8_t b2 = Byte(bytes, at + 2);
  const std::uint8_t b3 = Byte(bytes, at + 3);
  if (Byte(bytes, at) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
  const int version = (b1 >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layerBits = (b1 >> 1) & 3;
  const int bitrateIndex = b2 >> 4;
  const int rateIndex = (b2 >> 2) & 3;
  // Reserved values and the free bitrate (index 0) give no usable length, and index 15 would run
  // past the table's 15 columns.
  if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return std::nullopt;
  }
  const int layer = 4 - layerBits;
  const bool mpeg1 = version == 3;
  static constexpr std::array<std::array<int, 15>, 5> Bitrates = {{
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
  }};
  static constexpr std::array<std::array<int, 3>, 4> Rates = {
      {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}}};
  // Rows 0 to 2 are MPEG-1 layers 1 to 3; the lower versions use row 3 for layer 1 and row 4 for
  // both other layers.
  const std::size_t table = mpeg1 ? static_cast<std::size_t>(layer - 1) : (layer == 1 ? 3u : 4u);
  const int bitrate = Bitrates[table][static_cast<std::size_t>(bitrateIndex)] * 1000;
  const int sampleRate = Rates[static_cast<std::size_t>(version)][static_cast<std::size_t>(rateIndex)];
  const int padding = (b2 >> 1) & 1;

  FrameHeader header;
  header.sampleRate = sampleRate;
  if (layer == 1) {
    header.samples = 384;
    // Layer 1 counts in 4-byte slots, so padding is added before multiplying: 384 kbit/s at 44100
    // Hz gives 104 slots or 416 bytes, 420 when padded.
    header.length = static_cast<std::size_t>(12 * bitrate / sampleRate + padding) * 4;
  } else {
    header.samples = (layer == 3 && !mpeg1) ? 576 : 1152;
    const int factor = (layer == 3 && !mpeg1) ? 72 : 144;
    // MPEG-1 layer 3 at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, 418 when
    // padded.
    const int length = factor * bitrate / sampleRate + padding;
    header.length = static_cast<std::size_t>(length);
  }
  const bool mono = (b3 >> 6) == 3;
  const bool crc = (b1 & 1) == 0;
  const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  header.sideInfoEnd = at + 4 + (crc ? 2 : 0) + sideInfo;
  // A returned length of at least 4 guarantees that the loop in Mp3Length moves forward.
  if (header.length < 4) return std::nullopt;
  return header;
}

std::optional<float> Mp3Length(std::string_view bytes) {
  std::size_t at = 0;
  if (bytes.substr(0, 3) == "ID3" && bytes.size() >= 10) {
    // The tag size is stored in four 7-bit bytes; a footer adds another ten.
    const std::size_t size = static_cast<std::size_t>(Byte(bytes, 6) & 0x7F) << 21 |
                             static_cast<std::size_t>(Byte(bytes, 7) & 0x7F) << 14 |
                             static_cast<std::size_t>(Byte(bytes, 8) & 0x7F) << 7 |
                             static_cast<std::size_t>(Byte(bytes, 9) & 0x7F);
    // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first frame is expected at 267, or at
    // 277 with a footer.
    at = 10 + size + ((Byte(bytes, 5) & 0x10) != 0 ? 10 : 0);
  }
  // Only a file that starts with a frame is taken as mp3, so that other bytes are not misread.
  std::optional<FrameHeader> first = ReadFrameHeader(bytes, at);
  if (!first) return std::nullopt;

  double seconds = 0.0;
  bool isFirst = true;
  while (at < bytes.size()) {
    const std::optional<FrameHeader> frame = ReadFrameHeader(bytes, at);
    if (!frame || at + frame->length > bytes.size()) break;  // the end, a trailing tag or damage
    // An encoder's info frame carries no sound; decoders skip it.
    const bool infoFrame =
        isFirst && frame->sideInfoEnd + 4 <= bytes.size() &&
        (bytes.substr(frame->sideInfoEnd, 4) == "Xing" || bytes.substr(frame->sideInfoEnd, 4) == "Info");
    if (!infoFrame) seconds += static_cast<double>(frame->samples) / frame->sampleRate;
    isFirst = false;
    at += frame->length;
  }
  // A file holding just an info frame ends here with no length.
  if (seconds <= 0.0) return std::nullopt;
  return static_cast<float>(seconds);
}

}  // namespace

std::optional<float> ReadClipLength(std::string_view bytes) {
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") {
    return WavLength(bytes);
  }
  return Mp3Length(bytes);
}

}  // namespace engine
