/*
 * Checks text from bytes to atlas pixels: UTF-8 decoding, measuring and glyph lookup with the
 * default font, and what happens when a font file is missing or broken. NextCodepoint reads one
 * character at a position and moves that position on, so callers loop until it reaches the end of
 * the text. The default font is shared by the tests in a process, which is why the case without a
 * font file runs in a child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Font;

// A complete but illegal sequence (overlong, surrogate, past U+10FFFF) gives one U+FFFD for the
// whole sequence. One cut off by the end gives one per byte, so E7 AC becomes two. A byte that
// breaks a sequence is kept: E7 followed by A gives U+FFFD and then A.
TEST(Font, DecodesUtf8AndReplacesBadBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string expected;
  };
  // Some literals are split before the letter A because a hex escape takes in all hex digits that
  // follow, and A is one.
  const Case cases[] = {
      {"ascii", "A1", U"A1"},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"three bytes", "第12关", U"第12关"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"lone continuation",
       "\x80"
       "A",
       U"\uFFFDA"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"past unicode", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"cut short at the end", "A\xE7\xAC", U"A\uFFFD\uFFFD"},
      {"interrupted",
       "\xE7"
       "A",
       U"\uFFFDA"},
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    // The loop ends only if NextCodepoint moves pos forward on bad bytes too.
    std::size_t pos = 0;
    while (pos < c.text.size()) decoded += Font::NextCodepoint(c.text, pos);
    EXPECT_EQ(decoded, c.expected) << c.name;
  }
}

TEST(Font, DefaultFontMeasuresTheGameTextsIncludingCjk) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  const float line = font->LineHeight(40);
  EXPECT_GT(line, 40 * 0.9f);
  for (const char* text : {"第12关", "优先级范围必须为0~10", "0123456789"}) {
    const engine::Vec2 size = font->MeasureText(text, 40);
    EXPECT_GT(size.x, 40.0f) << text;
    EXPECT_FLOAT_EQ(size.y, line) << text;
  }
  // The trailing newline opens an empty third line, which counts towards the height.
  EXPECT_FLOAT_EQ(font->MeasureText("ab\ncd\n", 40).y, 3 * line);
  // The width is that of the widest line, not of the last one.
  EXPECT_GT(font->MeasureText("longer line\nx", 40).x, font->MeasureText("x", 40).x * 5);
  EXPECT_FLOAT_EQ(font->MeasureText("", 40).x, 0.0f);
  // Larger sizes measure larger; the caption's glyphs land in the atlas with their coverage.
  EXPECT_GT(font->MeasureText("第12关", 80).x, font->MeasureText("第12关", 40).x * 1.8f);
  const engine::Glyph* glyph = font->GetGlyph(U'第', 40);
  ASSERT_NE(glyph, nullptr);
  EXPECT_GT(glyph->width, 10);
  int covered = 0;
  const engine::Image& atlas = font->Atlas().Pixels();
  // uv0 is a fraction of the atlas size, so multiplying by that size gives the glyph's first
  // texel.
  const int x0 = static_cast<int>(glyph->uv0.x * static_cast<float>(atlas.width));
  const int y0 = static_cast<int>(glyph->uv0.y * static_cast<float>(atlas.height));
  // The low byte of a packed pixel is alpha, which holds the coverage; texels more than half
  // covered are counted.
  for (int y = y0; y < y0 + glyph->height; ++y)
    for (int x = x0; x < x0 + glyph->width; ++x) covered += (atlas.Pixel(x, y) & 0xFF) > 128 ? 1 : 0;
  EXPECT_GT(covered, 30);
}

TEST(Font, CharactersTheFontLacksAreSkipped) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyph(U'\U0001F600', 30), nullptr);
  EXPECT_FLOAT_EQ(font->MeasureText("\xF0\x9F\x98\x80", 30).x, 0.0f);
  // Absurd sizes are held to what the atlas can take rather than failing.
  EXPECT_NE(font->GetGlyph(U'A', 1e9f), nullptr);
  EXPECT_NE(font->GetGlyph(U'A', -3.0f), nullptr);
}

TEST(Font, MissingOrBrokenFileIsLoggedByName) {
  engine::LogCapture log;
  EXPECT_EQ(Font::Load("/nonexistent/nowhere.ttf"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nonexistent/nowhere.ttf"));
  EXPECT_EQ(Font::Load(BRINDLE_FIXTURES_DIR "/render/not_a_font.ttf"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not_a_font.ttf"));
}

// In a fresh process, since the game's font is looked up once per process.
TEST(FontDeathTest, MissingGameFontIsLoggedOnceAndTextDrawsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code, and the pattern is matched against its stderr.
  // Default() is called twice but may log one error, so a failed lookup has to be remembered.
  EXPECT_EXIT(
      {
        bool passed = false;
        {
          testsupport::TempDir assets;  // removed before the exit below
          engine::Paths::SetAssetsDir(assets.Path());
          engine::LogCapture log;
          const bool none = Font::Default() == nullptr && Font::Default() == nullptr;
          const bool once = log.Count(engine::LogLevel::Error) == 1 &&
                            log.Contains(engine::LogLevel::Error, "brindle-ui.ttf");
          engine::Draw2D draw;
          draw.Begin(100, 100);
          draw.DrawText(nullptr, 20, "第12关", {0, 0, 100, 100}, engine::Color::White());
          draw.Flush();  // nothing was queued: no GL is touched
          passed = none && once && draw.DrawCalls() == 0;
        }
        std::_Exit(passed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "brindle-ui.ttf");
}

// The committed font and the committed list of shown characters must not drift apart.
TEST(Font, ShippedFontHasEveryCharacterOfTheGlyphList) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  std::ifstream file(BRINDLE_FIXTURES_DIR "/../../tools/font/glyphs.txt", std::ios::binary);
  ASSERT_TRUE(file.good()) << "tools/font/glyphs.txt is missing";
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int checked = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = Font::NextCodepoint(text, pos);
    if (c == U'\n' || c == U'\r') continue;
    // pos already stands behind the character here, so the byte named is the one after it.
    EXPECT_NE(c, U'\uFFFD') << "the list is not UTF-8 near byte " << pos;
    EXPECT_NE(font->GetGlyph(c, 20), nullptr)
        << "no glyph for U+" << std::hex << static_cast<std::uint32_t>(c);
    ++checked;
  }
  // Printable ASCII has 95 characters; the bound stops an empty or truncated list from passing.
  EXPECT_GT(checked, 95 + 20) << "printable ASCII and the game's CJK characters";
}

}  // namespace
