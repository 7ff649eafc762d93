/*
 * Checks that a clip's length can be worked out from its raw bytes alone, for wav data built in
 * memory and for mp3 files read from the asset folder. Bytes that yield no length must give an
 * empty optional.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/ClipInfo.h"
#include "tests/engine/audio/WavBytes.h"

namespace {

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives an
// empty string, which the mp3 length test asserts against.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::filesystem::path ShippedAudio =
    std::filesystem::path(BRINDLE_FIXTURES_DIR) / "../../assets/Project/Audio";

TEST(ClipInfo, WavLengthFromHeaderWithPaddedChunks) {
  // The fallback of -1 lies far outside the tolerance, so a missing length fails the comparison.
  EXPECT_NEAR(engine::ReadClipLength(audiotest::MakeWav(0.5)).value_or(-1.0f), 0.5f, 0.001f);
  EXPECT_NEAR(engine::ReadClipLength(audiotest::MakeWav(0.25, 8000, true)).value_or(-1.0f), 0.25f, 0.001f);
}

TEST(ClipInfo, TruncatedWavCountsOnlyTheDataPresent) {
  std::string wav = audiotest::MakeWav(1.0, 10000);
  // The header still announces 20000 bytes, but 10000 remain: 5000 samples of two bytes at 10000
  // per second, or 0.5 s.
  wav.resize(wav.size() - 10000);  // half of the 20000 data bytes
  EXPECT_NEAR(engine::ReadClipLength(wav).value_or(-1.0f), 0.5f, 0.001f);
}

TEST(ClipInfo, Mp3LengthFromFrameHeaders) {
  // The shipped sounds: lengths as the encoder was asked for, give or take its padding frames.
  struct Case {
    const char* file;
    float seconds;
  };
  for (const Case& c :
       {Case{"Sounds/coin.mp3", 0.37f}, Case{"Sounds/fireworks.mp3", 1.6f}, Case{"Music/wind.mp3", 4.0f}}) {
    const std::string bytes = ReadFile(ShippedAudio / c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const std::optional<float> length = engine::ReadClipLength(bytes);
    ASSERT_TRUE(length.has_value()) << c.file;
    EXPECT_NEAR(*length, c.seconds, 0.1f) << c.file;
  }
}

TEST(ClipInfo, Mp3AfterId3TagIsStillRead) {
  const std::string mp3 = ReadFile(ShippedAudio / "Sounds/coin.mp3");
  std::string tagged = "ID3";
  // The explicit lengths keep the zero bytes, at which a plain literal would end.
  tagged += std::string("\x04\x00\x00", 3);
  tagged += std::string("\x00\x00\x01\x00", 4);  // 128 bytes of tag, in 7-bit bytes
  tagged += std::string(128, '\0');
  EXPECT_EQ(engine::ReadClipLength(tagged + mp3), engine::ReadClipLength(mp3));
}

TEST(ClipInfo, OtherOrDamagedBytesHaveNoLength) {
  // Besides empty and plain text, these are a wav cut off inside its format chunk, a lone two-byte
  // frame start, and a tag announcing 127 bytes that do not follow.
  for (const std::string& bytes : {std::string(), std::string("hello, this is not a sound file"),
                                   std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::string("\xFF\xFB", 2),
                                   std::string("ID3\x04\0\0\0\0\0\x7F", 10)}) {
    EXPECT_FALSE(engine::ReadClipLength(bytes).has_value()) << bytes.size();
  }
}

}  // namespace
