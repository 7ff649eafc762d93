/*
 * Converts a row of seven integers between its members and the text and binary forms. Both parsers
 * fill a local array first and hand it to Assign, so a row that fails to parse keeps its former
 * values. The writers list the members in the same order as Assign, and that order must stay equal
 * in all of them.
 */
#include "game/flow/DRGirlEvent.h"

#include <array>
#include <string>

#include "appfw/datatable/BinaryRowReader.h"
#include "game/flow/DataTableExtension.h"

namespace Brindle {

namespace {

// Indexed by column number for error messages, so it follows the order used in Assign.
constexpr const char* ColumnNames[] = {"Id",   "Type",         "Level", "TriggerValue",
                                       "Gold", "Favorability", "Story"};

}  // namespace

void DRGirlEvent::Assign(const std::array<std::int32_t, ColumnCount>& values) {
  m_id = values[0];
  m_type = values[1];
  m_level = values[2];
  m_triggerValue = values[3];
  m_gold = values[4];
  m_favorability = values[5];
  m_story = values[6];
}

bool DRGirlEvent::ParseDataRow(std::string_view dataRowString, const appfw::UserData& /*userData*/) {
  const std::vector<std::string_view> columns = DataTableExtension::SplitDataRow(dataRowString);
  // Only too few columns are refused; columns after the seventh are ignored.
  if (columns.size() < ColumnCount) {
    throw appfw::DataRowError("too few columns: " + std::to_string(columns.size()) +
                              ", a GirlEvent row needs " + std::to_string(ColumnCount));
  }
  std::array<std::int32_t, ColumnCount> values{};
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    try {
      values[i] = DataTableExtension::ParseInt32(columns[i]);
    } catch (const appfw::DataRowError& error) {
      // Adds the place to the parser's message: a bad fifth value is reported as "column 4 (Gold):
      // ...".
      throw appfw::DataRowError("column " + std::to_string(i) + " (" + ColumnNames[i] + "): " + error.what());
    }
  }
  Assign(values);
  return true;
}

bool DRGirlEvent::ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                               const appfw::UserData& /*userData*/) {
  appfw::BinaryRowReader reader(dataRowBytes, startIndex, length);
  std::array<std::int32_t, ColumnCount> values{};
  for (std::int32_t& value : values) value = reader.Read7BitEncodedInt32();
  Assign(values);
  return true;
}

void DRGirlEvent::WriteDataRow(appfw::BinaryRowWriter& writer) const {
  for (const std::int32_t value : {m_id, m_type, m_level, m_triggerValue, m_gold, m_favorability, m_story}) {
    writer.Write7BitEncodedInt32(value);
  }
}

std::string DRGirlEvent::FormatDataRow() const {
  std::string row;
  for (const std::int32_t value : {m_id, m_type, m_level, m_triggerValue, m_gold, m_favorability, m_story}) {
    // The row is empty only before the first value, so tabs fall between values and none leads or
    // trails.
    if (!row.empty()) row += '\t';
    row += std::to_string(value);
  }
  return row;
}

}  // namespace Brindle
