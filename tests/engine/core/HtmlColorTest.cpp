/*
 * Checks the parser for "#" colours: the 3, 4, 6 and 8 digit forms succeed, while other text
 * returns false and sets the result to opaque black.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/HtmlColor.h"

namespace engine {
namespace {

// Comparisons are exact, so the parser has to arrive at the same floats as this division by 255.
Color Bytes(int r, int g, int b, int a = 255) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

TEST(HtmlColor, AcceptsTheFourHexForms) {
  struct Case {
    const char* text{};
    Color expected;
  };
  // In the short forms a digit stands for a doubled pair, so F80 means FF, 88, 00. Without alpha
  // digits the colour is opaque.
  const Case cases[] = {
      {"#000", Bytes(0, 0, 0)},
      {"#F80", Bytes(0xFF, 0x88, 0x00)},
      {"#f80", Bytes(0xFF, 0x88, 0x00)},
      {"#1234", Bytes(0x11, 0x22, 0x33, 0x44)},
      {"#12AB9f", Bytes(0x12, 0xAB, 0x9F)},
      {"#FFFFFF", Color::White()},
      {"#0a141E80", Bytes(0x0A, 0x14, 0x1E, 0x80)},
      {"#00000000", Color::Clear()},
  };
  for (const Case& c : cases) {
    Color out = Color::White();
    ASSERT_TRUE(TryParseHtmlColor(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(HtmlColor, RejectsOtherTextAsOpaqueBlack) {
  // The literal is split because "\0456" would be read as one octal escape and a 6. With its NUL
  // the text has the seven characters of a valid six-digit form.
  const std::string withNul(
      "#12\0"
      "456",
      7);  // a NUL among the digits
  const char* cases[] = {"",         "#",          "FF8800",   "#F",       "#FF",      "#FFFFF",
                         "#FFFFFFF", "#FFFFFFFFF", "#GG0000",  "# FF0000", "#FF0000 ", " #FF0000",
                         "red",      "#-12",       "##FF0000", "#0x1234"};
  for (const char* text : cases) {
    // Starting from white shows that a failed parse overwrites the result.
    Color out = Color::White();
    EXPECT_FALSE(TryParseHtmlColor(text, out)) << '"' << text << '"';
    EXPECT_EQ(out, Color::Black()) << '"' << text << '"';
  }
  Color out = Color::White();
  EXPECT_FALSE(TryParseHtmlColor(withNul, out));
  EXPECT_EQ(out, Color::Black());
}

}  // namespace
}  // namespace engine
