#pragma once

// The one way JSON text that comes from outside (shipped content, stored files, scripts,
// messages) becomes a JSON value: every failure is an error message, never an exception.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deeper than any document of ours. Readers walk documents recursively, and indented writing
// grows with the square of the depth, so a document nested deeper is refused as damaged.
inline constexpr int MaxJsonDepth = 256;

// `text` as one JSON value; nothing, with `error` saying what is wrong and where, when it is not
// valid JSON ("not valid JSON: ..."), holds a number no double can hold ("1e400", also "not
// valid JSON"), or nests arrays and objects more than `maxDepth` levels deep ("it nests ...").
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error,
                                        int maxDepth = MaxJsonDepth);

// The deepest nesting of arrays and objects in `text` (0 for a plain value), counted without
// parsing; strings are skipped. Text that is not JSON gives a number all the same.
int JsonNestingDepth(std::string_view text);

}  // namespace engine
