/*
 * Parses text or binary table data into rows and keeps them in file order, with an index by Id and
 * pointers to the rows with the lowest and highest Id. Loading has two phases: ParseText or
 * ParseBinary cuts the data into rows, and ReadRow and Stage collect them in a Staged object;
 * ParseData moves them into the table only once the whole input has parsed. Errors come back as a
 * message naming the table, row and place. Loading again adds to the rows already there, so Ids
 * must be unique across all loads until RemoveAllDataRows.
 */
#include "appfw/datatable/DataTableBase.h"

#include <exception>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "appfw/datatable/BinaryRowReader.h"

namespace appfw {

// Rows of a load still in progress. Their Ids are kept apart from m_byId so that a failed load
// leaves no trace in the table's index.
struct DataTableBase::Staged {
  std::vector<std::unique_ptr<IDataRow>> rows;
  std::unordered_set<int> ids;
};

DataTableBase::DataTableBase(std::string rowClassName, std::string name, std::type_index rowType,
                             NewRowFunction newRow)
    : m_rowClassName(std::move(rowClassName)),
      m_name(std::move(name)),
      m_rowType(rowType),
      m_newRow(newRow) {}

DataTableBase::~DataTableBase() = default;

std::string DataTableBase::FullName() const {
  // Row class "DRLevel" with name "Easy" gives "DRLevel.Easy"; without a name it is just
  // "DRLevel".
  return m_name.empty() ? m_rowClassName : m_rowClassName + "." + m_name;
}

const IDataRow* DataTableBase::GetDataRowBase(int id) const {
  const auto it = m_byId.find(id);
  return it != m_byId.end() ? it->second : nullptr;
}

const IDataRow* DataTableBase::DataRowBaseAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) return nullptr;
  return m_rows[static_cast<std::size_t>(index)].get();
}

// The index and the two extreme pointers refer to rows owned by m_rows, so they are reset together
// with it.
void DataTableBase::RemoveAllDataRows() {
  m_byId.clear();
  m_rows.clear();
  m_minIdRow = nullptr;
  m_maxIdRow = nullptr;
}

std::string DataTableBase::RowError(int rowNumber, const Where& where, std::string_view what) const {
  std::string message = "Data table '" + FullName() + "' row " + std::to_string(rowNumber) + " (" +
                        where.kind + " " + std::to_string(where.value) + "): ";
  message.append(what);
  return message;
}

// The row must be parsed before it gets here, since its Id comes from the data. A duplicate is
// looked for both among the table's rows and among those staged earlier in the same load.
bool DataTableBase::Stage(std::unique_ptr<IDataRow> row, Staged& staged, int rowNumber, const Where& where,
                          std::string& errorMessage) {
  const int id = row->Id();
  if (m_byId.count(id) != 0 || !staged.ids.insert(id).second) {
    errorMessage = RowError(rowNumber, where, "duplicate Id " + std::to_string(id));
    return false;
  }
  staged.rows.push_back(std::move(row));
  return true;
}

bool DataTableBase::ParseData(std::string_view data, bool binary, const UserData& userData,
                              std::string& errorMessage) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  return ParseData(std::span<const std::uint8_t>(bytes, data.size()), binary, userData, errorMessage);
}

bool DataTableBase::ParseData(std::span<const std::uint8_t> data, bool binary, const UserData& userData,
                              std::string& errorMessage) {
  Staged staged;
  const bool parsed =
      binary ? ParseBinary(data, userData, staged, errorMessage)
             : ParseText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), userData,
                         staged, errorMessage);
  if (!parsed) return false;  // the staged rows go; the table keeps what it had

  m_rows.reserve(m_rows.size() + staged.rows.size());
  for (auto& row : staged.rows) {
    // The index keeps the address of the row object itself, which stays put when the owning
    // pointer moves into m_rows or that vector grows later.
    const IDataRow* kept = row.get();
    m_byId.emplace(kept->Id(), kept);
    if (m_minIdRow == nullptr || kept->Id() < m_minIdRow->Id()) m_minIdRow = kept;
    if (m_maxIdRow == nullptr || kept->Id() > m_maxIdRow->Id()) m_maxIdRow = kept;
    m_rows.push_back(std::move(row));
  }
  errorMessage.clear();
  return true;
}

// Shared by both formats: `parse` hides whether the row comes from a line or a byte range. A
// parser can reject a row by returning false or by throwing a std::exception, and both end the
// load with an error that names the row.
template <class Parse>
bool DataTableBase::ReadRow(const Parse& parse, Staged& staged, int rowNumber, const Where& where,
                            std::string& errorMessage) {
  std::unique_ptr<IDataRow> row = m_newRow();
  try {
    if (!parse(*row)) {
      errorMessage = RowError(rowNumber, where, "the row parser refused the row");
      return false;
    }
  } catch (const std::exception& error) {
    errorMessage = RowError(rowNumber, where, error.what());
    return false;
  }
  return Stage(std::move(row), staged, rowNumber, where, errorMessage);
}

bool DataTableBase::ParseBinary(std::span<const std::uint8_t> data, const UserData& userData, Staged& staged,
                                std::string& errorMessage) {
  // Row parsers take the row's start as an int; a larger file could not be addressed.
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    errorMessage = "Data table '" + FullName() + "': the file of " + std::to_string(data.size()) +
                   " bytes is larger than a table file can be";
    return false;
  }
  // Empty data skips the loop and counts as a successful load of no rows.
  std::size_t position = 0;
  int rowNumber = 0;
  while (position < data.size()) {
    ++rowNumber;
    // Taken before the prefix is read, so an error points at the first byte of the row's length
    // prefix rather than at its contents.
    const Where where{"at byte", position};
    std::int32_t length = 0;
    try {
      BinaryRowReader prefix(data.subspan(position));
      length = prefix.Read7BitEncodedInt32();
      position += prefix.Position();
    } catch (const std::exception& error) {
      errorMessage = RowError(rowNumber, where, std::string("length prefix: ") + error.what());
      return false;
    }
    if (length < 0) {
      errorMessage = RowError(rowNumber, where, "negative row length " + std::to_string(length));
      return false;
    }
    // Position now stands just after the prefix. In a 10-byte file with position 3, a length of 8
    // is refused because 7 bytes are left.
    if (static_cast<std::size_t>(length) > data.size() - position) {
      errorMessage = RowError(rowNumber, where,
                              "row length " + std::to_string(length) + " runs past the end of the file (" +
                                  std::to_string(data.size() - position) + " bytes left)");
      return false;
    }
    // The parser gets the whole file plus a range, not a cut-out row, so it has to keep within
    // `length` itself.
    const auto parse = [&](IDataRow& row) {
      return row.ParseDataRow(data, static_cast<int>(position), length, userData);
    };
    if (!ReadRow(parse, staged, rowNumber, where, errorMessage)) return false;
    // On by the declared length, however much of it the row parser used.
    position += static_cast<std::size_t>(length);
  }
  return true;
}

bool DataTableBase::ParseText(std::string_view data, const UserData& userData, Staged& staged,
                              std::string& errorMessage) {
  // A byte-order mark some editors put in front of UTF-8 text is not part of the first row.
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  std::size_t position = 0;
  int lineNumber = 0;
  int rowNumber = 0;
  while (position < data.size()) {
    std::size_t end = data.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = data.substr(position, end - position);
    position = end;
    // "\r\n" counts as one line break, a lone '\r' or '\n' as one too. A break at the very end of
    // the data leaves nothing to read, so it does not produce an empty last line.
    if (position < data.size()) position += data.compare(position, 2, "\r\n") == 0 ? 2 : 1;
    ++lineNumber;

    if (!line.empty() && line.front() == '#') continue;
    ++rowNumber;
    const Where where{"line", static_cast<std::size_t>(lineNumber)};
    if (line.empty()) {
      errorMessage = RowError(rowNumber, where, "empty line");
      return false;
    }
    // `line` is a view into the caller's data, not a copy.
    const auto parse = [&](IDataRow& row) { return row.ParseDataRow(line, userData); };
    if (!ReadRow(parse, staged, rowNumber, where, errorMessage)) return false;
  }
  return true;
}

}  // namespace appfw
