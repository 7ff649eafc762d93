/*
 * Converts a level row of six columns between its members and the text and binary forms. Both
 * parsers read into locals before they set members, fully in the binary case and for the two
 * numbers in the text case. Text has no escaping on the way out, so FormatDataRow first checks
 * each string and throws if it would not read back the same. The binary form takes the strings
 * without these checks.
 */
#include "game/flow/DRLevel.h"

#include <string>

#include "appfw/datatable/BinaryRowReader.h"
#include "game/flow/DataTableExtension.h"

namespace Brindle {

namespace {

// The minimum for a text row; further columns are ignored.
constexpr std::size_t ColumnCount = 6;
constexpr const char* ColumnNames[ColumnCount] = {"Id",           "Path",     "GrassGradual",
                                                  "TrackGradual", "Distance", "TreeColor"};

// Runs `read` on a column, naming the column in what it throws.
template <class Read>
auto ReadColumn(std::size_t index, Read read) {
  // Only DataRowError is caught and rethrown with the column's name; other exceptions pass through
  // unchanged.
  try {
    return read();
  } catch (const appfw::DataRowError& error) {
    throw appfw::DataRowError("column " + std::to_string(index) + " (" + ColumnNames[index] +
                              "): " + error.what());
  }
}

// Whether `text` reads back unchanged as one text column (or one piece of a list when
// `inList`).
void CheckTextForm(std::string_view text, const char* field, bool inList) {
  // A tab would start a new column, and a line break would end the row.
  const bool breaks = text.find_first_of("\t\r\n") != std::string_view::npos;
  // A comma matters only inside a list, where it separates the stops: "a,b" is fine as a path, but
  // as one stop it would read back as two.
  const bool comma = inList && text.find(',') != std::string_view::npos;
  // Only the first and last characters count, so a quote in the middle of the text is accepted.
  const bool quoted = !text.empty() && (text.front() == '"' || text.back() == '"');
  if (breaks || comma || quoted) {
    throw appfw::DataRowError(std::string("field ") + field + " value '" + std::string(text) +
                              "' can not be written as text (tab, line break, quote at an end" +
                              (inList ? ", or comma" : "") + ")");
  }
}

std::string JoinStops(const std::vector<std::string>& stops, const char* field) {
  // A single empty stop would read back as no stops at all.
  if (stops.size() == 1 && stops.front().empty()) {
    throw appfw::DataRowError(std::string("field ") + field +
                              " holds one empty stop, which text can not hold");
  }
  std::string joined;
  // The stops "a" and "b" become "a,b", and an empty list becomes an empty column. The comma goes
  // in front of each stop but the first.
  for (std::size_t i = 0; i < stops.size(); ++i) {
    CheckTextForm(stops[i], field, true);
    if (i > 0) joined += ',';
    joined += stops[i];
  }
  return joined;
}

}  // namespace

bool DRLevel::ParseDataRow(std::string_view dataRowString, const appfw::UserData& /*userData*/) {
  const std::vector<std::string_view> columns = DataTableExtension::SplitDataRow(dataRowString);
  if (columns.size() < ColumnCount) {
    throw appfw::DataRowError("too few columns: " + std::to_string(columns.size()) + ", a Level row needs " +
                              std::to_string(ColumnCount));
  }
  // Both numbers are parsed before any member is set, so a bad Id or Distance leaves the row as it
  // was.
  const std::int32_t id = ReadColumn(0, [&] { return DataTableExtension::ParseInt32(columns[0]); });
  const std::int32_t distance = ReadColumn(4, [&] { return DataTableExtension::ParseInt32(columns[4]); });
  m_id = id;
  m_path = std::string(columns[1]);
  m_grassGradual = DataTableExtension::ParseStringArray(columns[2]);
  m_trackGradual = DataTableExtension::ParseStringArray(columns[3]);
  m_distance = distance;
  m_treeColor = std::string(columns[5]);
  return true;
}

bool DRLevel::ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                           const appfw::UserData& /*userData*/) {
  appfw::BinaryRowReader reader(dataRowBytes, startIndex, length);
  // The binary form has no column markers, so these reads must keep the exact order and types of
  // WriteDataRow.
  const std::int32_t id = reader.Read7BitEncodedInt32();
  std::string path = reader.ReadString();
  std::vector<std::string> grass = reader.ReadStringArray();
  std::vector<std::string> track = reader.ReadStringArray();
  const std::int32_t distance = reader.Read7BitEncodedInt32();
  std::string treeColor = reader.ReadString();
  // Members change only after every read has succeeded, so an exception from the reader cannot
  // leave a half-filled row.
  m_id = id;
  m_path = std::move(path);
  m_grassGradual = std::move(grass);
  m_trackGradual = std::move(track);
  m_distance = distance;
  m_treeColor = std::move(treeColor);
  return true;
}

void DRLevel::WriteDataRow(appfw::BinaryRowWriter& writer) const {
  writer.Write7BitEncodedInt32(m_id);
  writer.WriteString(m_path);
  writer.WriteStringArray(m_grassGradual);
  writer.WriteStringArray(m_trackGradual);
  writer.Write7BitEncodedInt32(m_distance);
  writer.WriteString(m_treeColor);
}

std::string DRLevel::FormatDataRow() const {
  // The two plain strings are checked here without the comma rule; JoinStops checks the list
  // pieces with it.
  CheckTextForm(m_path, "Path", false);
  CheckTextForm(m_treeColor, "TreeColor", false);
  return std::to_string(m_id) + '\t' + m_path + '\t' + JoinStops(m_grassGradual, "GrassGradual") + '\t' +
         JoinStops(m_trackGradual, "TrackGradual") + '\t' + std::to_string(m_distance) + '\t' + m_treeColor;
}

}  // namespace Brindle
