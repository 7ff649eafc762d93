#pragma once

// A data table whose rows are of the row class T (derived from IDataRow). The table owns its
// rows; the pointers it hands out stay valid until the rows are removed or the table destroyed.

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "appfw/datatable/DataTableBase.h"

namespace appfw {

template <class T>
class DataTable final : public DataTableBase {
  static_assert(std::is_base_of_v<IDataRow, T>, "a row class derives from IDataRow");

 public:
  DataTable(std::string rowClassName, std::string name)
      : DataTableBase(std::move(rowClassName), std::move(name), std::type_index(typeid(T)), &NewRow) {}

  // The row with `id`, null when there is none.
  const T* GetDataRow(int id) const { return Cast(GetDataRowBase(id)); }
  // The row at `index` in file order, null when out of range.
  const T* DataRowAt(int index) const { return Cast(DataRowBaseAt(index)); }
  // Every row, in the order the file holds them (not sorted by Id). A new list each call.
  std::vector<const T*> GetAllDataRows() const {
    std::vector<const T*> rows;
    rows.reserve(Rows().size());
    for (const auto& row : Rows()) rows.push_back(Cast(row.get()));
    return rows;
  }
  const T* MinIdDataRow() const { return Cast(MinIdRow()); }
  const T* MaxIdDataRow() const { return Cast(MaxIdRow()); }

 private:
  static std::unique_ptr<IDataRow> NewRow() { return std::make_unique<T>(); }
  // Every row was made by NewRow, so it is a T.
  static const T* Cast(const IDataRow* row) { return static_cast<const T*>(row); }
};

}  // namespace appfw
