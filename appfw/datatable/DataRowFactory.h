#pragma once

// What the data table service needs to know of a row class: how to make an empty row and a
// table of such rows. Made from the row class with DataRowFactory::Of<DRLevel>().

#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "appfw/datatable/DataTable.h"

namespace appfw {

class DataRowFactory {
 public:
  DataRowFactory() = default;

  template <class T>
  static DataRowFactory Of() {
    DataRowFactory factory;
    factory.m_newRow = [] { return std::unique_ptr<IDataRow>(std::make_unique<T>()); };
    factory.m_newTable = [](std::string rowClassName, std::string name) {
      return std::unique_ptr<DataTableBase>(
          std::make_unique<DataTable<T>>(std::move(rowClassName), std::move(name)));
    };
    factory.m_rowType = std::type_index(typeid(T));
    return factory;
  }

  // An empty row; null for an empty factory.
  std::unique_ptr<IDataRow> NewRow() const { return m_newRow != nullptr ? m_newRow() : nullptr; }
  // An empty table of this row class (a DataTable<T>); null for an empty factory.
  std::unique_ptr<DataTableBase> NewTable(std::string rowClassName, std::string name) const {
    return m_newTable != nullptr ? m_newTable(std::move(rowClassName), std::move(name)) : nullptr;
  }
  std::type_index RowType() const { return m_rowType; }
  explicit operator bool() const { return m_newRow != nullptr; }

 private:
  std::unique_ptr<IDataRow> (*m_newRow)() = nullptr;
  std::unique_ptr<DataTableBase> (*m_newTable)(std::string, std::string) = nullptr;
  std::type_index m_rowType = std::type_index(typeid(void));
};

}  // namespace appfw
