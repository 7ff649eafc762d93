/*
 * Turns hex colour text into four floats, checking the length and every digit first so that the
 * conversion loop needs no error path.
 */
#include "engine/core/HtmlColor.h"

namespace engine {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TryParseHtmlColor(std::string_view text, Color& out) {
  out = Color::Black();
  if (text.empty() || text.front() != '#') return false;
  const std::string_view digits = text.substr(1);
  const std::size_t count = digits.size();
  if (count != 3 && count != 4 && count != 6 && count != 8) return false;
  for (char c : digits) {
    if (HexDigit(c) < 0) return false;
  }

  // Three or four digits mean one per channel, six or eight mean two: "#FF8800" has 6 / 2 = 3
  // channels, so alpha keeps its preset 1.
  const bool shortForm = count <= 4;
  const std::size_t channels = shortForm ? count : count / 2;
  float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i < channels; ++i) {
    // Times 17 repeats a digit: 8 gives 136, which is hex 88.
    const int byte =
        shortForm ? HexDigit(digits[i]) * 17 : HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
    value[i] = static_cast<float>(byte) / 255.0f;
  }
  out = {value[0], value[1], value[2], value[3]};
  return true;
}

}  // namespace engine
