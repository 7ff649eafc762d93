#pragma once

// A data table: the rows of one table file, each an object of the table's row class, kept in
// the order they were read and keyed by Id (unique within the table). A table is identified by
// its row class name and an optional second name ("" is the row class's default table).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "appfw/base/UserData.h"
#include "appfw/datatable/IDataRow.h"

namespace appfw {

class DataTableBase {
 public:
  // Makes an empty row of the table's row class.
  using NewRowFunction = std::unique_ptr<IDataRow> (*)();

  virtual ~DataTableBase();
  DataTableBase(const DataTableBase&) = delete;
  DataTableBase& operator=(const DataTableBase&) = delete;

  const std::string& RowClassName() const { return m_rowClassName; }
  // The second name; empty for the default table of the row class.
  const std::string& Name() const { return m_name; }
  // "Brindle.DRLevel" for a default table, "Brindle.DRLevel.Second" for one named "Second".
  std::string FullName() const;
  // The C++ type of the rows.
  std::type_index RowType() const { return m_rowType; }

  int Count() const { return static_cast<int>(m_rows.size()); }
  bool HasDataRow(int id) const { return m_byId.count(id) != 0; }
  // The row with `id`, null when there is none. The table owns its rows.
  const IDataRow* GetDataRowBase(int id) const;
  // The row at `index` in file order, null when out of range.
  const IDataRow* DataRowBaseAt(int index) const;

  // Reads every row of a table file's contents into the table: the binary container when
  // `binary` is true (rows of a 7-bit encoded length followed by that many bytes), else the
  // text container (one row per line, CR, LF or CRLF breaks, "#" lines are comments, an empty
  // line is an error). All or nothing: when a row fails (its parser throws or returns false, a
  // duplicate Id, a length running past the end of the file) the table keeps the rows it had
  // before, `errorMessage` names the table, the row number and the problem, and the result is
  // false.
  bool ParseData(std::span<const std::uint8_t> data, bool binary, const UserData& userData,
                 std::string& errorMessage);
  // The same over text; `data` is read as the file's bytes.
  bool ParseData(std::string_view data, bool binary, const UserData& userData, std::string& errorMessage);

  void RemoveAllDataRows();

 protected:
  DataTableBase(std::string rowClassName, std::string name, std::type_index rowType, NewRowFunction newRow);

  const std::vector<std::unique_ptr<IDataRow>>& Rows() const { return m_rows; }
  // The row with the smallest and largest Id (null in an empty table).
  const IDataRow* MinIdRow() const { return m_minIdRow; }
  const IDataRow* MaxIdRow() const { return m_maxIdRow; }

 private:
  struct Staged;
  // Where a row sits in the file, for error messages: ("line", 4) or ("at byte", 120).
  struct Where {
    const char* kind;
    std::size_t value;
  };
  bool ParseBinary(std::span<const std::uint8_t> data, const UserData& userData, Staged& staged,
                   std::string& errorMessage);
  bool ParseText(std::string_view data, const UserData& userData, Staged& staged, std::string& errorMessage);
  // Makes an empty row, fills it with `parse` (which calls one of its ParseDataRow) and stages
  // it; a refusal or an exception becomes the error of that row.
  template <class Parse>
  bool ReadRow(const Parse& parse, Staged& staged, int rowNumber, const Where& where,
               std::string& errorMessage);
  bool Stage(std::unique_ptr<IDataRow> row, Staged& staged, int rowNumber, const Where& where,
             std::string& errorMessage);
  std::string RowError(int rowNumber, const Where& where, std::string_view what) const;

  std::string m_rowClassName;
  std::string m_name;
  std::type_index m_rowType;
  NewRowFunction m_newRow;
  std::vector<std::unique_ptr<IDataRow>> m_rows;
  std::unordered_map<int, const IDataRow*> m_byId;
  const IDataRow* m_minIdRow = nullptr;
  const IDataRow* m_maxIdRow = nullptr;
};

}  // namespace appfw
