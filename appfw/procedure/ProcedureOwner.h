#pragma once

// The procedure machine: the procedures it owns, the current one, and named data values that
// procedures hand to each other. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "appfw/procedure/ProcedureBase.h"

namespace appfw {

// The three kinds of named value: SetData<VarInt32>("VersionListLength", 5),
// GetData<VarString>("NextSceneId").
struct VarInt32 {
  using ValueType = std::int32_t;
  static constexpr const char* KindName = "32-bit integer";
};
struct VarInt64 {
  using ValueType = std::int64_t;
  static constexpr const char* KindName = "64-bit integer";
};
struct VarString {
  using ValueType = std::string;
  static constexpr const char* KindName = "text";
};

class ProcedureOwner {
 public:
  ProcedureOwner() = default;
  ~ProcedureOwner();
  ProcedureOwner(const ProcedureOwner&) = delete;
  ProcedureOwner& operator=(const ProcedureOwner&) = delete;

  // Adds a procedure under its type name before Start; the machine owns it from here. A null
  // procedure, an empty or repeated name, or a second procedure of the same C++ type, is refused
  // with an error log. Returns whether it was added.
  bool Add(std::string typeName, std::unique_ptr<ProcedureBase> procedure);
  // Calls OnInit of every procedure in the order added, then enters `entranceTypeName`. Refused
  // with an error log (and nothing run) when the machine has no procedures, does not have the
  // entrance, or has already started.
  bool Start(std::string_view entranceTypeName);
  // The current procedure's OnUpdate; its time grows by `elapseSeconds`. Idle machines do nothing.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Leaves the current procedure (OnLeave with isShutdown = true), then OnDestroy of every
  // procedure. The machine takes no further changes or updates. Twice is harmless.
  void Shutdown();

  bool IsRunning() const { return m_current != nullptr && !m_shutDown; }
  // The current procedure, null before Start and after Shutdown.
  ProcedureBase* CurrentProcedure() const { return m_shutDown ? nullptr : m_current; }
  // Scaled seconds since the current procedure was entered.
  float CurrentProcedureTime() const { return m_currentTime; }
  std::size_t ProcedureCount() const { return m_procedures.size(); }

  bool HasProcedure(std::string_view typeName) const { return GetProcedure(typeName) != nullptr; }
  // The procedure of that name, null when the machine has none.
  ProcedureBase* GetProcedure(std::string_view typeName) const;
  template <class T>
  bool HasProcedure() const {
    return GetProcedure<T>() != nullptr;
  }
  template <class T>
  T* GetProcedure() const {
    return dynamic_cast<T*>(FindByType(typeid(T)));
  }

  // Named data values.
  bool HasData(std::string_view name) const;
  // The value under `name`; a missing name, or a value of another kind, is an error log and
  // gives the kind's empty value (0 or "").
  template <class V>
  typename V::ValueType GetData(std::string_view name) const {
    const Value* value = FindData(name);
    if (value == nullptr) {
      ReportMissingData(name, V::KindName);
      return {};
    }
    if (const auto* typed = std::get_if<typename V::ValueType>(value)) return *typed;
    ReportWrongKind(name, V::KindName, *value);
    return {};
  }
  // Stores `value` under `name`, replacing what was there (of any kind).
  template <class V>
  void SetData(std::string_view name, typename V::ValueType value) {
    StoreData(name, Value(std::in_place_type<typename V::ValueType>, std::move(value)));
  }
  // Removes the value under `name`; returns whether there was one.
  bool RemoveData(std::string_view name);

 private:
  friend class ProcedureBase;
  using Value = std::variant<std::int32_t, std::int64_t, std::string>;
  struct Entry {
    std::string typeName;
    std::unique_ptr<ProcedureBase> procedure;
  };

  ProcedureBase* FindByType(const std::type_info& type) const;
  void ChangeState(ProcedureBase* next, std::string_view requested);
  const Value* FindData(std::string_view name) const;
  void StoreData(std::string_view name, Value value);
  static void ReportMissingData(std::string_view name, const char* kind);
  static void ReportWrongKind(std::string_view name, const char* kind, const Value& held);

  std::vector<Entry> m_procedures;
  ProcedureBase* m_current = nullptr;
  float m_currentTime = 0.0f;
  bool m_started = false;
  bool m_shutDown = false;
  bool m_leaving = false;  // the current procedure's OnLeave runs for a change
  std::map<std::string, Value, std::less<>> m_data;
};

}  // namespace appfw
