/*
 * Runs a state machine over procedures it owns, found by linear search on name or exact C++ type,
 * and keeps a map of named values beside them. Procedures are added first, then the machine is
 * started once, and a shutdown is final. Hooks may call back into the machine, so m_started,
 * m_leaving and m_shutDown are set before the hooks they guard. The procedure objects outlive a
 * shutdown and go with the machine itself.
 */
#include "appfw/procedure/ProcedureOwner.h"

#include <string>

#include "engine/core/Log.h"

namespace appfw {

namespace {

// The cases follow the order of the alternatives in Value (32-bit integer, 64-bit integer,
// string), so a change to the variant must be repeated here.
const char* KindOf(std::size_t index) {
  switch (index) {
    case 0:
      return VarInt32::KindName;
    case 1:
      return VarInt64::KindName;
    default:
      return VarString::KindName;
  }
}

}  // namespace

ProcedureOwner::~ProcedureOwner() {
  // The procedures may hold subscriptions they drop in OnLeave; give them the chance.
  Shutdown();
}

bool ProcedureOwner::Add(std::string typeName, std::unique_ptr<ProcedureBase> procedure) {
  if (m_started || m_shutDown) {
    engine::Log::Error("procedure machine: cannot add '" + typeName + "' to a machine that has started");
    return false;
  }
  if (procedure == nullptr || typeName.empty()) {
    engine::Log::Error("procedure machine: refused an empty procedure or name '" + typeName + "'");
    return false;
  }
  // typeid on a reference to a polymorphic object gives its dynamic type, so one class added under
  // two names is caught as well as a repeated name.
  const ProcedureBase& added = *procedure;
  if (GetProcedure(typeName) != nullptr || FindByType(typeid(added)) != nullptr) {
    engine::Log::Error("procedure machine: procedure '" + typeName + "' is already in the machine");
    return false;
  }
  procedure->m_typeName = typeName;
  m_procedures.push_back(Entry{std::move(typeName), std::move(procedure)});
  return true;
}

bool ProcedureOwner::Start(std::string_view entranceTypeName) {
  if (m_started || m_shutDown) {
    engine::Log::Error("procedure machine: already started");
    return false;
  }
  if (m_procedures.empty()) {
    engine::Log::Error("procedure machine: there are no procedures to run");
    return false;
  }
  ProcedureBase* entrance = GetProcedure(entranceTypeName);
  if (entrance == nullptr) {
    engine::Log::Error("procedure machine: the entrance procedure '" + std::string(entranceTypeName) +
                       "' is not among the available procedures");
    return false;
  }
  // Set before the hooks, so an Add from OnInit is refused and cannot grow the vector under this
  // loop. m_current is still null then, so ChangeState is refused too.
  m_started = true;
  for (const Entry& entry : m_procedures) entry.procedure->OnInit(*this);
  // A procedure may have shut the machine down from its OnInit.
  if (m_shutDown) return false;
  m_current = entrance;
  m_currentTime = 0.0f;
  entrance->OnEnter(*this);
  return true;
}

void ProcedureOwner::Update(float elapseSeconds, float realElapseSeconds) {
  if (!IsRunning()) return;
  // Counted before the hook: with 0.02 elapsed in the first update after entering, OnUpdate
  // already reads a time of 0.02.
  m_currentTime += elapseSeconds;
  m_current->OnUpdate(*this, elapseSeconds, realElapseSeconds);
}

void ProcedureOwner::Shutdown() {
  if (m_shutDown) return;
  // Set first, so that a Shutdown or ChangeState called from the hooks below is turned away.
  m_shutDown = true;
  if (!m_started) return;
  // A shutdown asked for from OnLeave: that procedure is already being left.
  if (m_current != nullptr && !m_leaving) m_current->OnLeave(*this, true);
  // The entries are kept, so a procedure that shut the machine down from its own hook still exists
  // when that call returns.
  for (const Entry& entry : m_procedures) entry.procedure->OnDestroy(*this);
}

void ProcedureOwner::ChangeState(ProcedureBase* next, std::string_view requested) {
  if (m_shutDown || m_current == nullptr) {
    engine::Log::Error("procedure machine: cannot change to '" + std::string(requested) +
                       "' while the machine is not running");
    return;
  }
  if (next == nullptr) {
    engine::Log::Error("procedure machine: cannot change to '" + std::string(requested) +
                       "', which is not a procedure of this machine");
    return;
  }
  if (m_leaving) {
    // Leaving again from inside OnLeave would leave the same procedure without end.
    engine::Log::Error("procedure machine: cannot change to '" + std::string(requested) +
                       "' while the current procedure is being left");
    return;
  }
  m_leaving = true;
  m_current->OnLeave(*this, false);
  m_leaving = false;
  // OnLeave may have shut the machine down.
  if (m_shutDown) return;
  // Current procedure and time are set before OnEnter because that hook may itself change state:
  // the procedure just entered is then left and a third one entered before this call returns. Code
  // added after the hook could not count on `next` still being current.
  m_current = next;
  m_currentTime = 0.0f;
  next->OnEnter(*this);
}

ProcedureBase* ProcedureOwner::GetProcedure(std::string_view typeName) const {
  for (const Entry& entry : m_procedures) {
    if (entry.typeName == typeName) return entry.procedure.get();
  }
  return nullptr;
}

// Matches the exact dynamic type: asking for a base class does not find a procedure derived from
// it.
ProcedureBase* ProcedureOwner::FindByType(const std::type_info& type) const {
  for (const Entry& entry : m_procedures) {
    if (const ProcedureBase& p = *entry.procedure; typeid(p) == type) return entry.procedure.get();
  }
  return nullptr;
}

bool ProcedureOwner::HasData(std::string_view name) const {
  return FindData(name) != nullptr;
}

bool ProcedureOwner::RemoveData(std::string_view name) {
  const auto it = m_data.find(name);
  if (it == m_data.end()) return false;
  m_data.erase(it);
  return true;
}

const ProcedureOwner::Value* ProcedureOwner::FindData(std::string_view name) const {
  const auto it = m_data.find(name);
  return it == m_data.end() ? nullptr : &it->second;
}

void ProcedureOwner::StoreData(std::string_view name, Value value) {
  const auto it = m_data.find(name);
  if (it != m_data.end()) {
    // Assigns the whole variant, so the kind may change: text stored over a 32-bit integer makes
    // later VarInt32 reads fail.
    it->second = std::move(value);
  } else {
    m_data.emplace(std::string(name), std::move(value));
  }
}

void ProcedureOwner::ReportMissingData(std::string_view name, const char* kind) {
  engine::Log::Error("procedure machine: there is no data value '" + std::string(name) + "' (asked for as " +
                     kind + ")");
}

// No conversion is tried between kinds: 5 stored as VarInt64 and read as VarInt32 is reported as
// holding a 64-bit integer, and GetData returns 0.
void ProcedureOwner::ReportWrongKind(std::string_view name, const char* kind, const Value& held) {
  engine::Log::Error("procedure machine: data value '" + std::string(name) + "' holds a " +
                     KindOf(held.index()) + ", not a " + kind);
}

}  // namespace appfw
