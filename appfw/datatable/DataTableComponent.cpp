/*
 * Keeps the data tables in a list and fills them from assets that arrive through callbacks. A load
 * checks the table and the resource component, starts the read, and later parses the bytes into
 * the table; the outcome goes to the event component, or to the log when there is none. Between
 * request and result a table is known by its serial, not its pointer, so it may be destroyed in
 * the meantime. The callbacks reach the component through a weak reference that OnDestroyed ends.
 */
#include "appfw/datatable/DataTableComponent.h"

#include <chrono>
#include <string>
#include <utility>

#include "appfw/datatable/LoadDataTableFailureEventArgs.h"
#include "appfw/datatable/LoadDataTableSuccessEventArgs.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"

namespace appfw {

namespace {

// Only the difference of two readings means anything: the steady clock's epoch is unspecified, and
// changes to the system time do not move it.
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsBinaryAsset(std::string_view assetName) {
  constexpr std::string_view Extension = ".bytes";
  // The size test has to come first: for a shorter name the unsigned subtraction would wrap and
  // substr would throw. The match is case-sensitive, so "Level.bytes" is binary and "Level.BYTES"
  // is text.
  return assetName.size() >= Extension.size() &&
         assetName.substr(assetName.size() - Extension.size()) == Extension;
}

std::string Label(std::string_view rowClassName, std::string_view name) {
  return name.empty() ? std::string(rowClassName) : std::string(rowClassName) + "." + std::string(name);
}

}  // namespace

DataTableComponent::DataTableComponent() : m_alive(std::make_shared<DataTableComponent*>(this)) {}

DataTableComponent::~DataTableComponent() = default;

void DataTableComponent::OnDestroyed() {
  // From here on, loads in flight find their weak reference expired and return before they touch
  // the count, so it is zeroed here.
  m_alive.reset();
  m_tables.clear();
  m_loadingCount = 0;
  FrameworkComponent::OnDestroyed();
}

DataTableBase* DataTableComponent::CreateDataTable(std::string_view rowClassName,
                                                   const DataRowFactory& factory, std::string_view name) {
  if (rowClassName.empty() || !factory) {
    engine::Log::Error("Can not create a data table without a row class.");
    return nullptr;
  }
  if (GetDataTable(rowClassName, name) != nullptr) {
    engine::Log::Error("Data table '" + Label(rowClassName, name) + "' already exists.");
    return nullptr;
  }
  Entry entry;
  entry.table = factory.NewTable(std::string(rowClassName), std::string(name));
  entry.serial = m_nextSerial++;
  DataTableBase* table = entry.table.get();
  // Growing the vector moves only the unique_ptr, so the returned table pointer stays valid until
  // the table is destroyed; an Entry pointer does not.
  m_tables.push_back(std::move(entry));
  return table;
}

DataTableBase* DataTableComponent::GetDataTable(std::string_view rowClassName, std::string_view name) const {
  for (const Entry& entry : m_tables) {
    if (entry.table->RowClassName() == rowClassName && entry.table->Name() == name) return entry.table.get();
  }
  return nullptr;
}

// Matches the C++ row type instead of the class name, for the typed GetDataTable. If tables of
// different class names share a row type and a second name, the one created first is returned.
DataTableBase* DataTableComponent::Find(std::type_index rowType, std::string_view name) const {
  for (const Entry& entry : m_tables) {
    if (entry.table->RowType() == rowType && entry.table->Name() == name) return entry.table.get();
  }
  return nullptr;
}

DataTableComponent::Entry* DataTableComponent::FindEntry(const DataTableBase* table) {
  for (Entry& entry : m_tables) {
    if (entry.table.get() == table) return &entry;
  }
  return nullptr;
}

bool DataTableComponent::DestroyDataTable(std::string_view rowClassName, std::string_view name) {
  return DestroyDataTable(GetDataTable(rowClassName, name));
}

bool DataTableComponent::DestroyDataTable(const DataTableBase* table) {
  for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
    if (table != nullptr && it->table.get() == table) {
      m_tables.erase(it);
      return true;
    }
  }
  return false;
}

void DataTableComponent::LoadDataTable(DataTableBase* table, std::string_view dataTableAssetName,
                                       int priority, UserData userData) {
  const std::string assetName(dataTableAssetName);
  // FindEntry only compares addresses, so a null or foreign pointer is refused without being
  // dereferenced. That is why this message names just the asset, while the next one can use
  // FullName.
  const Entry* entry = FindEntry(table);
  if (entry == nullptr) {
    Fail(assetName,
         "Data table for asset '" + assetName + "' is not one of the data table component's tables.",
         std::move(userData));
    return;
  }
  auto* resource = FrameworkRegistry::Get<ResourceComponent>();
  if (resource == nullptr) {
    Fail(assetName,
         "Data table '" + table->FullName() + "' can not read '" + assetName +
             "': there is no resource component.",
         std::move(userData));
    return;
  }

  // Copied now because m_tables may change before the result arrives, which would leave `entry`
  // dangling.
  const std::uint64_t serial = entry->serial;
  const double startSeconds = NowSeconds();
  const std::weak_ptr<DataTableComponent*> alive = m_alive;
  LoadAssetCallbacks callbacks;
  callbacks.success = [alive, serial, startSeconds](const std::string& name, const Asset& asset, float,
                                                    const UserData& data) {
    const auto owner = alive.lock();
    if (!owner) return;
    // An asset without bytes is parsed as an empty file.
    static const std::string Empty;
    (*owner)->OnAssetLoaded(serial, name, asset.bytes ? *asset.bytes : Empty, startSeconds, data);
  };
  callbacks.failure = [alive, serial](const std::string& name, LoadResourceStatus, const std::string& message,
                                      const UserData& data) {
    const auto owner = alive.lock();
    if (!owner) return;
    DataTableComponent& self = **owner;
    if (self.m_loadingCount > 0) --self.m_loadingCount;
    // The "?" remains when the table was destroyed during the load; the failure is reported all
    // the same.
    std::string tableName = "?";
    for (const Entry& loaded : self.m_tables) {
      if (loaded.serial == serial) tableName = loaded.table->FullName();
    }
    self.Fail(name, "Data table '" + tableName + "' can not read '" + name + "': " + message, data);
  };
  // Counted before the call, so that a callback run from inside LoadAsset would already find its
  // load in the count.
  ++m_loadingCount;
  resource->LoadAsset(assetName, priority, std::move(callbacks), std::move(userData));
}

void DataTableComponent::OnAssetLoaded(std::uint64_t serial, const std::string& assetName,
                                       const std::string& bytes, double startSeconds,
                                       const UserData& userData) {
  if (m_loadingCount > 0) --m_loadingCount;
  DataTableBase* table = nullptr;
  for (const Entry& entry : m_tables) {
    // If table 1 is destroyed during its load and remade under the same names, the new one has
    // another serial, say 2, and the late result is not parsed into it.
    if (entry.serial == serial) table = entry.table.get();
  }
  if (table == nullptr) {
    Fail(assetName, "The data table for '" + assetName + "' was destroyed while its asset was loading.",
         userData);
    return;
  }
  std::string errorMessage;
  if (!table->ParseData(std::string_view(bytes), IsBinaryAsset(assetName), userData, errorMessage)) {
    Fail(assetName, errorMessage + " (asset '" + assetName + "')", userData);
    return;
  }
  // Subtracted as doubles and narrowed afterwards: at a clock reading of 1,000,000 seconds a float
  // moves in steps of 0.0625.
  const auto duration = static_cast<float>(NowSeconds() - startSeconds);
  auto* events = FrameworkRegistry::Get<EventComponent>();
  if (events == nullptr) {
    engine::Log::Warning("Data table '" + table->FullName() + "' loaded from '" + assetName +
                         "', but there is no event component to report it.");
    return;
  }
  events->Fire(this, LoadDataTableSuccessEventArgs::Create(assetName, duration, userData));
}

void DataTableComponent::Fail(std::string assetName, std::string errorMessage, UserData userData) {
  // Looked up before Create, because an event instance taken from the pool finds its owner only
  // when it is fired.
  auto* events = FrameworkRegistry::Get<EventComponent>();
  if (events == nullptr) {
    // Nobody can hear the failure event; the log keeps the failure from going unnoticed.
    engine::Log::Warning(errorMessage);
    return;
  }
  events->Fire(this, LoadDataTableFailureEventArgs::Create(std::move(assetName), std::move(errorMessage),
                                                           std::move(userData)));
}

}  // namespace appfw
