#include "engine/core/JsonParse.h"

namespace engine {

int JsonNestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, a quote included, does not end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error, int maxDepth) {
  // Checked before parsing: the parser itself copes with any depth, but everything after it
  // (readers, copies, writers) walks the value recursively.
  if (const int depth = JsonNestingDepth(text); depth > maxDepth) {
    error = "it nests " + std::to_string(depth) + " levels deep, more than the " + std::to_string(maxDepth) +
            " allowed";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Parse errors, and numbers out of range ("1e400"), which the library reports apart.
    std::string what = e.what();
    if (const auto close = what.find("] ");
        what.starts_with("[json.exception") && close != std::string::npos) {
      what.erase(0, close + 2);
    }
    error = "not valid JSON: " + what;
    return std::nullopt;
  }
}

}  // namespace engine
