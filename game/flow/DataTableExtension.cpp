/*
 * Turns table names into load requests and table text into values. LoadDataTable splits a table
 * name at its underscore, looks the row class up in a fixed map and passes that class's factory to
 * the data table service. The parsers stand apart from that path: SplitDataRow cuts a row into
 * columns, and the typed parsers turn a column into numbers, lists, colours or vectors, with the
 * numbers going through ParseNumber. Unreadable text raises DataRowError, while a refused load
 * request is only logged. The one piece of shared state is the constant class map, built on first
 * use.
 */
#include "game/flow/DataTableExtension.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <system_error>

#include "appfw/datatable/DataTableComponent.h"
#include "appfw/datatable/IDataRow.h"
#include "engine/core/Log.h"
#include "game/flow/DRGirlEvent.h"
#include "game/flow/DRLevel.h"
#include "shell/Constant.h"

namespace Brindle {

namespace {

using appfw::DataRowError;

// Blanks the number parsers accept around a number.
constexpr std::string_view Blanks = " \t\n\v\f\r";

// Text made only of blanks comes back as an empty view with a null data pointer, so callers must
// test for emptiness before they look at a character. The result points into `text` and owns
// nothing.
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// The text a number parser hands to from_chars: blanks gone, a leading '+' dropped (from_chars
// takes only '-').
std::string_view NumberBody(std::string_view text) {
  std::string_view body = TrimBlanks(text);
  // The '+' goes only when no second sign follows: " +7 " becomes "7", while "+-7" keeps its plus
  // and is then rejected by from_chars. A lone "+" also stays and fails there.
  if (body.size() > 1 && body.front() == '+' && body[1] != '-' && body[1] != '+') body.remove_prefix(1);
  return body;
}

// Shared by the integer and floating-point parsers. `kind` completes the error message, as in
// "'abc' is not a decimal integer".
template <class T>
T ParseNumber(std::string_view text, const char* kind) {
  const std::string_view body = NumberBody(text);
  T value{};
  const char* end = body.data() + body.size();
  std::from_chars_result result{};
  if constexpr (std::is_integral_v<T>) {
    result = std::from_chars(body.data(), end, value, 10);
  } else {
    result = std::from_chars(body.data(), end, value, std::chars_format::general);
  }
  // from_chars succeeds on a valid prefix, so "12x" would read as 12 without the check that
  // parsing stopped at the end. An int32 text such as "3000000000" fails here too, with "(out of
  // range)" added to the message.
  if (body.empty() || result.ec != std::errc() || result.ptr != end) {
    const char* why = result.ec == std::errc::result_out_of_range ? " (out of range)" : "";
    // The message quotes the untrimmed input, so stray blanks in a table cell stay visible.
    throw DataRowError("'" + std::string(text) + "' is not " + kind + why);
  }
  return value;
}

// The pieces are views into `value` and must not outlive its characters. Empty text gives one
// empty piece, and "1,2," gives three with the last one empty.
std::vector<std::string_view> SplitAtCommas(std::string_view value) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.push_back(value.substr(start));
      return pieces;
    }
    pieces.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
}

// The comma-separated pieces of `value`, at least `count` of them (extra pieces are ignored).
std::vector<std::string_view> Pieces(std::string_view value, std::size_t count, const char* parser) {
  std::vector<std::string_view> pieces = SplitAtCommas(value);
  if (pieces.size() < count) {
    throw DataRowError(std::string(parser) + " needs " + std::to_string(count) +
                       " comma-separated pieces, '" + std::string(value) + "' has " +
                       std::to_string(pieces.size()));
  }
  return pieces;
}

// Differs from SplitAtCommas in that empty text gives no elements at all. `parse` decides what an
// empty piece means: the string array keeps it, while the number parsers throw, so "1,,2" is an
// error for numbers.
template <class T, class Parse>
std::vector<T> ParseArray(std::string_view value, Parse parse) {
  std::vector<T> values;
  if (value.empty()) return values;
  values.reserve(static_cast<std::size_t>(std::count(value.begin(), value.end(), ',')) + 1);
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    // After the last comma, `comma` is npos and the length is still at least as long as the
    // remaining text, so substr clamps it to the end.
    values.push_back(parse(value.substr(start, comma - start)));
    if (comma == std::string_view::npos) return values;
    start = comma + 1;
  }
}

// Parsed as a 32-bit value first so that 256 or -1 is seen and rejected; narrowing straight away
// would turn them into 0 and 255.
std::uint8_t ParseByte(std::string_view text) {
  const std::int32_t value = DataTableExtension::ParseInt32(text);
  if (value < 0 || value > 255) throw DataRowError("'" + std::string(text) + "' is not a byte (0 to 255)");
  return static_cast<std::uint8_t>(value);
}

// Deep enough for any list a table holds; a bound keeps damaged text from exhausting the stack.
constexpr int MaxObjectDepth = 256;

// Reads the list whose opening brace precedes `position`; returns with `position` after its
// closing brace.
ObjectList ReadObjectList(std::string_view text, std::size_t& position, int depth) {
  if (depth > MaxObjectDepth) {
    throw DataRowError("ParseObject: lists nested deeper than " + std::to_string(MaxObjectDepth) + " in '" +
                       std::string(text) + "'");
  }
  // For "{a,b,{c,d}}" the outer call starts at position 1 and adds "a" and "b". The brace at
  // position 5 starts a nested call at 6, which returns the list of "c" and "d" with the position
  // at 10, where the outer closing brace ends the list.
  ObjectList list;
  std::size_t start = position;
  const auto endPiece = [&] {
    // A piece is added only if it has characters, which drops the empty pieces of "{a,,b}" and
    // also the gap between a nested list and the comma or brace after it.
    if (position > start) list.push_back(ObjectElement{std::string(text.substr(start, position - start))});
  };
  while (position < text.size()) {
    const char c = text[position];
    if (c == ',') {
      endPiece();
      start = ++position;
    } else if (c == '{') {
      endPiece();  // text right before a nested list stays an element of its own
      ++position;
      ObjectList nested = ReadObjectList(text, position, depth + 1);
      list.push_back(ObjectElement{std::move(nested)});
      // The next piece starts after the nested list's closing brace; otherwise the nested text
      // would be added a second time as a string.
      start = position;
    } else if (c == '}') {
      endPiece();
      ++position;
      return list;
    } else {
      ++position;
    }
  }
  throw DataRowError("ParseObject: the list in '" + std::string(text) + "' is not closed");
}

// Class names that tables can use; a new row class needs an entry here before LoadDataTable can
// find it. The map is static, so factory pointers taken from it stay valid after the call, and
// std::less<> allows lookup by string_view without building a string.
const std::map<std::string, appfw::DataRowFactory, std::less<>>& RowClasses() {
  static const std::map<std::string, appfw::DataRowFactory, std::less<>> classes = {
      {"Brindle.DRLevel", appfw::DataRowFactory::Of<DRLevel>()},
      {"Brindle.DRGirlEvent", appfw::DataRowFactory::Of<DRGirlEvent>()},
  };
  return classes;
}

}  // namespace

const appfw::DataRowFactory* DataTableExtension::GetDataRowType(std::string_view className) {
  const auto& classes = RowClasses();
  const auto it = classes.find(className);
  return it != classes.end() ? &it->second : nullptr;
}

void DataTableExtension::LoadDataTable(appfw::DataTableComponent* dataTableComponent,
                                       std::string_view dataTableName, std::string_view dataTableAssetName,
                                       const appfw::UserData& userData) {
  if (dataTableName.empty()) {
    engine::Log::Warning("Data table name is invalid.");
    return;
  }
  std::vector<std::string_view> parts;
  // "Level" gives one part and "Level_Second" gives two. "Level_" gives an empty second part and
  // so asks for the same unnamed table as "Level".
  for (std::size_t start = 0;;) {
    const std::size_t underscore = dataTableName.find('_', start);
    parts.push_back(dataTableName.substr(start, underscore - start));
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  // Only a class part and an optional table name are understood, so "Level_A_B" is refused rather
  // than cut short.
  if (parts.size() >= 3) {
    engine::Log::Warning("Data table name is invalid.");
    return;
  }
  const std::string className = std::string(DataRowClassPrefixName) + std::string(parts[0]);
  const appfw::DataRowFactory* factory = GetDataRowType(className);
  if (factory == nullptr) {
    engine::Log::Warning("Can not get data row type with class name '" + className + "'.");
    return;
  }
  const std::string_view name = parts.size() > 1 ? parts[1] : std::string_view();
  if (dataTableComponent == nullptr) {
    engine::Log::Warning("Data table '" + std::string(dataTableName) +
                         "' can not be loaded: there is no data table component.");
    return;
  }
  // The table is created only after the name, row class and service have passed their checks, so
  // those early returns leave no empty table behind. It has to exist before the load request,
  // which takes it as its target.
  appfw::DataTableBase* table = dataTableComponent->CreateDataTable(className, *factory, name);
  if (table == nullptr) return;  // refused and logged by the service
  dataTableComponent->LoadDataTable(table, dataTableAssetName, Constant::AssetPriority::DataTableAsset,
                                    userData);
}

std::vector<std::string_view> DataTableExtension::SplitDataRow(std::string_view dataRowString) {
  std::vector<std::string_view> columns;
  std::size_t count = 1;
  // Counts the separators first so that the vector is allocated once: a row with five tabs
  // reserves six columns.
  for (const char c : dataRowString) count += DataSplitSeparators.find(c) != std::string_view::npos ? 1 : 0;
  columns.reserve(count);
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = dataRowString.find_first_of(DataSplitSeparators, start);
    std::string_view column = dataRowString.substr(start, separator - start);
    // Every quote at either end goes, but those inside stay, so a column holding ""a"b"" becomes
    // a"b. A column of quotes alone becomes empty and is still added, which keeps later columns at
    // their index.
    const std::size_t first = column.find_first_not_of(DataTrimSeparators);
    column = first == std::string_view::npos
                 ? std::string_view()
                 : column.substr(first, column.find_last_not_of(DataTrimSeparators) - first + 1);
    columns.push_back(column);
    if (separator == std::string_view::npos) return columns;
    start = separator + 1;
  }
}

std::int32_t DataTableExtension::ParseInt32(std::string_view text) {
  return ParseNumber<std::int32_t>(text, "a decimal integer");
}

float DataTableExtension::ParseFloat(std::string_view text) {
  return ParseNumber<float>(text, "a number");
}

double DataTableExtension::ParseDouble(std::string_view text) {
  return ParseNumber<double>(text, "a number");
}

std::vector<std::string> DataTableExtension::ParseStringArray(std::string_view value) {
  // Pieces are copied into strings, so unlike the views from SplitDataRow the result does not
  // depend on the row text. Blanks around a piece are kept.
  return ParseArray<std::string>(value, [](std::string_view piece) { return std::string(piece); });
}

std::vector<std::int32_t> DataTableExtension::ParseIntArray(std::string_view value) {
  return ParseArray<std::int32_t>(value, ParseInt32);
}

std::vector<float> DataTableExtension::ParseFloatArray(std::string_view value) {
  return ParseArray<float>(value, ParseFloat);
}

std::vector<double> DataTableExtension::ParseDoubleArray(std::string_view value) {
  return ParseArray<double>(value, ParseDouble);
}

Color32 DataTableExtension::ParseColor32(std::string_view value) {
  // Pieces throws when fewer than four are present, so the indexes below stay in range. The braced
  // list is evaluated from left to right, so the first bad component is the one reported.
  const auto p = Pieces(value, 4, "ParseColor32");
  return {ParseByte(p[0]), ParseByte(p[1]), ParseByte(p[2]), ParseByte(p[3])};
}

engine::Color DataTableExtension::ParseColor(std::string_view value) {
  const auto p = Pieces(value, 4, "ParseColor");
  // Components pass through as read, with no range check, unlike the bytes of ParseColor32.
  return {ParseFloat(p[0]), ParseFloat(p[1]), ParseFloat(p[2]), ParseFloat(p[3])};
}

engine::Quat DataTableExtension::ParseQuaternion(std::string_view value) {
  const auto p = Pieces(value, 4, "ParseQuaternion");
  return {ParseFloat(p[0]), ParseFloat(p[1]), ParseFloat(p[2]), ParseFloat(p[3])};
}

engine::Rect DataTableExtension::ParseRect(std::string_view value) {
  const auto p = Pieces(value, 4, "ParseRect");
  return {ParseFloat(p[0]), ParseFloat(p[1]), ParseFloat(p[2]), ParseFloat(p[3])};
}

engine::Vec2 DataTableExtension::ParseVector2(std::string_view value) {
  const auto p = Pieces(value, 2, "ParseVector2");
  return {ParseFloat(p[0]), ParseFloat(p[1])};
}

engine::Vec3 DataTableExtension::ParseVector3(std::string_view value) {
  const auto p = Pieces(value, 3, "ParseVector3");
  return {ParseFloat(p[0]), ParseFloat(p[1]), ParseFloat(p[2])};
}

Vector4 DataTableExtension::ParseVector4(std::string_view value) {
  const auto p = Pieces(value, 4, "ParseVector4");
  return {ParseFloat(p[0]), ParseFloat(p[1]), ParseFloat(p[2]), ParseFloat(p[3])};
}

ObjectList DataTableExtension::ParseObject(std::string_view value) {
  if (value.empty()) throw DataRowError("ParseObject: the text is empty");
  std::size_t position = 1;  // the first character is the outermost opening brace
  // Depth counts from 1 for the outermost list, so 256 nested levels are accepted and the 257th
  // throws.
  return ReadObjectList(value, position, 1);
}

}  // namespace Brindle
