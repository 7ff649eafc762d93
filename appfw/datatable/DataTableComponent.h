#pragma once

// The data table service. It keeps the loaded tables, each identified by its row class name and
// an optional second name, and reads table assets into them through the resource component:
// ".bytes" assets in the binary container form, any other in the text form. The outcome of
// every load is reported on the event bus as LoadDataTableSuccessEventArgs or
// LoadDataTableFailureEventArgs (queued). Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"
#include "appfw/datatable/DataRowFactory.h"
#include "appfw/datatable/DataTable.h"
#include "appfw/datatable/DataTableBase.h"

namespace appfw {

class DataTableComponent final : public FrameworkComponent {
 public:
  DataTableComponent();
  ~DataTableComponent() override;

  int UpdateOrder() const override { return UpdateOrders::DataTable; }
  // Forgets every table; loads still running report nothing afterwards.
  void OnDestroyed() override;

  int Count() const { return static_cast<int>(m_tables.size()); }

  // Creates an empty table for the row class `rowClassName`, whose rows `factory` makes, under
  // `name` ("" for the row class's default table). The component owns it. An existing table of
  // that class and name, an empty class name or an empty factory is refused with an error log
  // and gives null.
  DataTableBase* CreateDataTable(std::string_view rowClassName, const DataRowFactory& factory,
                                 std::string_view name = "");
  template <class T>
  DataTable<T>* CreateDataTable(std::string_view rowClassName, std::string_view name = "") {
    return static_cast<DataTable<T>*>(CreateDataTable(rowClassName, DataRowFactory::Of<T>(), name));
  }

  bool HasDataTable(std::string_view rowClassName, std::string_view name = "") const {
    return GetDataTable(rowClassName, name) != nullptr;
  }
  template <class T>
  bool HasDataTable(std::string_view name = "") const {
    return GetDataTable<T>(name) != nullptr;
  }
  // The table of that row class and name, null when there is none.
  DataTableBase* GetDataTable(std::string_view rowClassName, std::string_view name = "") const;
  template <class T>
  DataTable<T>* GetDataTable(std::string_view name = "") const {
    return dynamic_cast<DataTable<T>*>(Find(std::type_index(typeid(T)), name));
  }

  // Destroys the table (its rows go with it). False when there was none.
  bool DestroyDataTable(std::string_view rowClassName, std::string_view name = "");
  bool DestroyDataTable(const DataTableBase* table);

  // Reads the asset `dataTableAssetName` into `table` (one of this component's) through the
  // resource component, with load `priority`, and reports the outcome with `userData` on the
  // event bus. A table that fails keeps the rows it had. A null or foreign table, a missing
  // resource component, an asset that cannot be read or a bad row give the failure event.
  void LoadDataTable(DataTableBase* table, std::string_view dataTableAssetName, int priority,
                     UserData userData = {});
  // Loads asked for whose result has not arrived yet.
  std::size_t LoadingCount() const { return m_loadingCount; }

 private:
  struct Entry {
    std::unique_ptr<DataTableBase> table;
    std::uint64_t serial = 0;  // tells a table apart from one made later under the same names
  };

  DataTableBase* Find(std::type_index rowType, std::string_view name) const;
  Entry* FindEntry(const DataTableBase* table);
  void OnAssetLoaded(std::uint64_t serial, const std::string& assetName, const std::string& bytes,
                     double startSeconds, const UserData& userData);
  void Fail(std::string assetName, std::string errorMessage, UserData userData);

  std::vector<Entry> m_tables;
  std::uint64_t m_nextSerial = 1;
  std::size_t m_loadingCount = 0;
  // Callbacks of loads in flight hold it weakly, so that they do nothing once the component has
  // gone.
  std::shared_ptr<DataTableComponent*> m_alive;
};

}  // namespace appfw
