/*
 * Turns numbers into text and fills numbered placeholders; ToFormat converts its arguments to
 * strings first, so FormatTexts only splices finished text.
 */
#include "framework/ClassExpandTools.h"

#include <charconv>

#include "engine/core/Log.h"

namespace TovikFrameWork {
namespace {

template <class N>
std::string CharsOf(N value) {
  // The shortest form of a double takes at most 24 characters and a 64-bit integer 20, so the
  // buffer always suffices.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ClassExpandTools::NumberText(long long value) {
  return CharsOf(value);
}
std::string ClassExpandTools::NumberText(unsigned long long value) {
  return CharsOf(value);
}
std::string ClassExpandTools::NumberText(double value) {
  return CharsOf(value);
}
std::string ClassExpandTools::NumberText(float value) {
  return CharsOf(value);
}

std::string ClassExpandTools::FormatTexts(std::string_view str, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(str.size());
  std::size_t i = 0;
  while (i < str.size()) {
    const char c = str[i];
    // Tested before placeholders, so "{{0}}" yields the literal "{0}".
    if ((c == '{' || c == '}') && i + 1 < str.size() && str[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      std::size_t end = i + 1;
      std::size_t index = 0;
      // At most nine digits are read, so index stays within 999999999 and cannot overflow; a tenth
      // digit fails the '}' test below.
      while (end < str.size() && str[end] >= '0' && str[end] <= '9' && end - i <= 9) {
        index = index * 10 + static_cast<std::size_t>(str[end] - '0');
        ++end;
      }
      if (end > i + 1 && end < str.size() && str[end] == '}') {
        if (index < args.size()) {
          out += args[index];
        } else {
          engine::Log::Error("ToFormat: \"" + std::string(str) + "\" names argument " +
                             std::to_string(index) + " but has " + std::to_string(args.size()));
          out.append(str.substr(i, end + 1 - i));
        }
        i = end + 1;
        continue;
      }
    }
    // Lone braces and malformed placeholders such as "{x}" also land here, copied unchanged
    // without an error.
    out += c;
    ++i;
  }
  return out;
}

}  // namespace TovikFrameWork
