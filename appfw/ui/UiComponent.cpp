/*
 * Opens, updates, closes and reuses UI forms that live in named groups. An open request is served
 * from the pool or waits in m_loading until its template arrives; both ways meet in OpenInstance,
 * which puts the form in its group, runs its hooks and fires the success event. Closing takes the
 * form out of the group and ends in Recycle, which puts the instance back in the pool. Serial ids
 * tell requests apart, because one instance can serve many of them in turn. Groups and pool hold
 * plain pointers, so Forget must run before a form's memory goes.
 */
#include "appfw/ui/UiComponent.h"

#include <algorithm>
#include <utility>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/DefaultUiGroupHelper.h"
#include "appfw/ui/UiFormEvents.h"
#include "appfw/ui/UiFormHandle.h"
#include "appfw/ui/UiFormLogic.h"
#include "appfw/ui/UiGroup.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Clone.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace appfw {

void UiGroupConfig::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "name", name);
  engine::Field(visitor, "depth", depth);
}

UiComponent::UiComponent() : m_uiGroups{{"Default", 0}, {"Root", 1}, {"Popup", 2}} {}

UiComponent::~UiComponent() {
  // Cuts the forms' links back to this manager, since a form may outlive it. After OnDestroyed the
  // lists are already empty and this does nothing.
  DetachAllForms();
}

void UiComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "uiGroups", m_uiGroups);
  engine::Field(visitor, "uiGroupHelperTypeName", m_uiGroupHelperTypeName);
  engine::Field(visitor, "instanceRoot", m_instanceRoot);
}

void UiComponent::OnCreated() {
  FrameworkComponent::OnCreated();
  // A repeated name in the configuration is refused with a warning, so the first group of that
  // name stays.
  for (const UiGroupConfig& config : m_uiGroups) AddUiGroup(config.name, config.depth);
}

void UiComponent::OnDestroyed() {
  // Must come before the groups are cleared: it finds the open forms through them, and each form
  // holds a plain pointer to its group. No close hooks or events run here.
  DetachAllForms();
  m_groups.clear();
  m_loading.clear();
  m_cancelled.clear();
  FrameworkComponent::OnDestroyed();
}

void UiComponent::OnShutdown(ShutdownType /*type*/) {
  // CloseUiForm hands this flag to OnClose, so it has to be set for the whole run of closes.
  m_isShutdown = true;
  CloseAllLoadedUiForms();
  // Comes second, so that a load requested by a closing form's hook is cancelled as well.
  CloseAllLoadingUiForms();
  m_isShutdown = false;
}

void UiComponent::Tick() {
  // Hooks may open and close forms: walk a snapshot, and skip a form that has closed or now
  // serves another request since the snapshot was taken.
  m_updating.clear();
  // Forms opened during the walk are not in the snapshot and get their first update on the next
  // Tick.
  for (const auto& group : m_groups) {
    for (const UiGroup::Entry& entry : group->m_forms)
      m_updating.emplace_back(entry.form, entry.form->SerialId());
  }
  const float elapse = engine::Time::DeltaTime();
  const float realElapse = engine::Time::UnscaledDeltaTime();
  for (const auto& [handle, serialId] : m_updating) {
    UiFormHandle* form = handle.Get();
    // The serial id catches reuse: if the form with id 3 is closed by a hook and its instance
    // reopened as id 8, the ids differ and it is skipped this frame. The group's pause and cover
    // flags are not looked at here.
    if (form != nullptr && form->IsOpen() && form->SerialId() == serialId) form->Update(elapse, realElapse);
  }
  m_updating.clear();
}

bool UiComponent::AddUiGroup(std::string_view uiGroupName, int depth) {
  if (uiGroupName.empty()) {
    engine::Log::Warning("UI: a UI group needs a name");
    return false;
  }
  if (HasUiGroup(uiGroupName)) {
    engine::Log::Warning("UI: the UI group '" + std::string(uiGroupName) + "' already exists");
    return false;
  }
  engine::SceneObject* parent = m_instanceRoot.Get();
  // Without an instance root the groups go under this component's own object.
  if (parent == nullptr) parent = &Owner();
  engine::SceneObject& object = parent->CreateChild(std::string(uiGroupName));

  std::unique_ptr<engine::Component> made = engine::ComponentRegistry::Create(m_uiGroupHelperTypeName);
  // Null both when nothing was created and when the created component is of another kind, so one
  // check covers both cases.
  auto* helper = dynamic_cast<UiGroupHelperBase*>(made.get());
  if (helper != nullptr) {
    // The helper pointer was taken before the move, because made is empty afterwards.
    object.AddComponent(std::move(made));
  } else {
    engine::Log::Error("UI: '" + m_uiGroupHelperTypeName + "' is not a UI group helper kind; the UI group '" +
                       std::string(uiGroupName) + "' uses DefaultUiGroupHelper");
    helper = &object.AddComponent<DefaultUiGroupHelper>();
  }
  // Groups are held by unique_ptr, so the pointers given out by GetUiGroup and kept in the forms
  // stay valid when the vector grows.
  m_groups.push_back(std::make_unique<UiGroup>(std::string(uiGroupName), depth, object, helper));
  return true;
}

bool UiComponent::HasUiGroup(std::string_view uiGroupName) const {
  return GetUiGroup(uiGroupName) != nullptr;
}

UiGroup* UiComponent::GetUiGroup(std::string_view uiGroupName) const {
  for (const auto& group : m_groups) {
    if (group->Name() == uiGroupName) return group.get();
  }
  return nullptr;
}

std::vector<UiGroup*> UiComponent::GetAllUiGroups() const {
  std::vector<UiGroup*> groups;
  groups.reserve(m_groups.size());
  for (const auto& group : m_groups) groups.push_back(group.get());
  return groups;
}

int UiComponent::OpenUiForm(std::string_view uiFormAssetName, std::string_view uiGroupName, int priority,
                            bool pauseCoveredUiForm, UserData userData) {
  // Every request uses up an id, failed ones included: if the first open fails it still returns 1,
  // and the next request gets 2.
  OpenRequest request{++m_serial, std::string(uiFormAssetName), std::string(uiGroupName), pauseCoveredUiForm};
  if (request.assetName.empty()) {
    Fail(request, "no asset name was given", userData);
    return request.serialId;
  }
  UiGroup* group = GetUiGroup(uiGroupName);
  if (group == nullptr) {
    Fail(request, "there is no UI group '" + request.groupName + "'", userData);
    return request.serialId;
  }
  if (UiFormHandle* pooled = TakeFromPool(request.assetName)) {
    // A pooled instance opens before this call returns. It is passed as not new, so OnInit is
    // skipped, and with a duration of 0.
    OpenInstance(*pooled, request, *group, false, 0.0f, userData);
    return request.serialId;
  }
  ResourceComponent* resources = FrameworkRegistry::Get<ResourceComponent>();
  if (resources == nullptr) {
    Fail(request, "there is no resource component to load it", userData);
    return request.serialId;
  }
  // Recorded before the load starts, because OnLoadSuccess and OnLoadFailure ignore an id they
  // cannot find here, even if the load were to complete inside the call.
  m_loading.emplace(request.serialId, request.assetName);
  // The component may be gone, or on its way out, by the time the load completes: a form placed
  // under a dying manager would be torn down with it before anyone saw it.
  const engine::Handle<UiComponent> self(this);
  LoadAssetCallbacks callbacks;
  // The request is captured by value, since the callback can run long after this function has
  // returned.
  callbacks.success = [self, request](const std::string&, const Asset& asset, float duration,
                                      const UserData& data) {
    UiComponent* manager = self.Get();
    if (manager != nullptr && !manager->IsDestroying())
      manager->OnLoadSuccess(request, asset, duration, data);
  };
  callbacks.failure = [self, request](const std::string&, LoadResourceStatus, const std::string& message,
                                      const UserData& data) {
    UiComponent* manager = self.Get();
    if (manager != nullptr && !manager->IsDestroying()) manager->OnLoadFailure(request, message, data);
  };
  resources->LoadAsset(request.assetName, priority, std::move(callbacks), std::move(userData));
  return request.serialId;
}

void UiComponent::OnLoadSuccess(const OpenRequest& request, const Asset& asset, float duration,
                                const UserData& userData) {
  // Each completion uses up its cancelled entry, so the set does not keep ids whose load has
  // ended.
  if (m_cancelled.erase(request.serialId) > 0) return;  // closed while loading: dropped
  if (m_loading.erase(request.serialId) == 0) return;   // not ours any more (cancelled at shutdown)
  // Looked up again by name, as the request carries no group pointer across the load.
  UiGroup* group = GetUiGroup(request.groupName);
  engine::SceneObject* parent = group != nullptr ? group->Object() : nullptr;
  if (parent == nullptr) {
    Fail(request, "the UI group '" + request.groupName + "' has no object to place the form under", userData);
    return;
  }
  if (asset.prototype == nullptr) {
    Fail(request, "the asset is not a form template", userData);
    return;
  }
  // Checked on the prototype, so that nothing of a broken form is placed or started.
  if (asset.prototype->GetComponent<UiFormLogic>() == nullptr) {
    Fail(request, "the template has no UiFormLogic on its root object", userData);
    return;
  }
  engine::SceneObject& instance = engine::Instantiate(*asset.prototype, *parent);
  UiFormLogic* logic = instance.GetComponent<UiFormLogic>();
  if (logic == nullptr) {
    // The logic's kind could not be made again for the copy (logged by the cloner).
    instance.SetActive(false);
    if (engine::World* world = instance.GetWorld()) world->Destroy(instance);
    Fail(request, "the form logic of the template could not be copied", userData);
    return;
  }
  auto& form = instance.AddComponent<UiFormHandle>();
  form.m_manager = this;
  form.m_logic = logic;
  // Set once, for the life of the instance. Recycle uses it as the pool key, and OpenInstance
  // leaves it alone because a pooled form is only reused for the same asset.
  form.m_assetName = request.assetName;
  // Links the logic back to its handle before OpenInstance runs the first hook.
  logic->m_uiForm = &form;
  OpenInstance(form, request, *group, true, duration, userData);
}

void UiComponent::OnLoadFailure(const OpenRequest& request, const std::string& message,
                                const UserData& userData) {
  if (m_cancelled.erase(request.serialId) > 0) return;
  if (m_loading.erase(request.serialId) == 0) return;
  Fail(request, "the template could not be loaded: " + message, userData);
}

void UiComponent::OpenInstance(UiFormHandle& form, const OpenRequest& request, UiGroup& group,
                               bool isNewInstance, float duration, const UserData& userData) {
  // These three belong to the request, not the instance, so a reused form must have the values of
  // its last opening replaced before any hook runs.
  form.m_serialId = request.serialId;
  form.m_group = &group;
  form.m_pauseCoveredUiForm = request.pauseCoveredUiForm;
  engine::SceneObject& instance = form.Owner();
  // A pooled instance may still sit under the object of the group it was last open in.
  if (engine::SceneObject* parent = group.Object(); parent != nullptr && instance.Parent() != parent) {
    instance.SetParent(parent, false);
  }
  if (isNewInstance) form.Init(userData);
  // Set before the form enters the group and before OnOpen, so that a hook can already close or
  // refocus it.
  form.m_state = UiFormHandle::State::Open;
  group.AddUiForm(form);
  form.Open(userData);
  // AddUiForm and Open leave the other forms untouched; this call covers the former top form and
  // sends the new one its depth, Resume and Reveal.
  group.Refresh();
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    events->Fire(this, OpenUiFormSuccessEventArgs::Create(&form, duration, userData));
  }
}

// Does not touch m_loading: the load callbacks remove the id before calling this, and the early
// failures in OpenUiForm happen before it is added. The event carries the serial id, so a listener
// can match it to the value OpenUiForm returned.
void UiComponent::Fail(const OpenRequest& request, const std::string& reason, const UserData& userData) {
  engine::Log::Error("UI: cannot open the form '" + request.assetName + "' in the UI group '" +
                     request.groupName + "': " + reason);
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    events->Fire(this,
                 OpenUiFormFailureEventArgs::Create(request.serialId, request.assetName, request.groupName,
                                                    request.pauseCoveredUiForm, reason, userData));
  }
}

bool UiComponent::IsLoadingUiForm(int serialId) const {
  return m_loading.contains(serialId);
}

bool UiComponent::IsLoadingUiForm(std::string_view uiFormAssetName) const {
  return std::any_of(m_loading.begin(), m_loading.end(),
                     [&](const auto& loading) { return loading.second == uiFormAssetName; });
}

bool UiComponent::HasUiForm(int serialId) const {
  return GetUiForm(serialId) != nullptr;
}

bool UiComponent::HasUiForm(std::string_view uiFormAssetName) const {
  return GetUiForm(uiFormAssetName) != nullptr;
}

UiFormHandle* UiComponent::GetUiForm(int serialId) const {
  // Searches the groups only, so requests still loading and instances in the pool are not found.
  for (const auto& group : m_groups) {
    if (UiFormHandle* form = group->GetUiForm(serialId)) return form;
  }
  return nullptr;
}

UiFormHandle* UiComponent::GetUiForm(std::string_view uiFormAssetName) const {
  for (const auto& group : m_groups) {
    if (UiFormHandle* form = group->GetUiForm(uiFormAssetName)) return form;
  }
  return nullptr;
}

std::vector<UiFormHandle*> UiComponent::GetUiForms(std::string_view uiFormAssetName) const {
  std::vector<UiFormHandle*> forms;
  for (const auto& group : m_groups) {
    for (const UiGroup::Entry& entry : group->m_forms) {
      if (entry.form->UiFormAssetName() == uiFormAssetName) forms.push_back(entry.form);
    }
  }
  return forms;
}

std::vector<UiFormHandle*> UiComponent::GetAllLoadedUiForms() const {
  std::vector<UiFormHandle*> forms;
  for (const auto& group : m_groups) {
    for (const UiGroup::Entry& entry : group->m_forms) forms.push_back(entry.form);
  }
  return forms;
}

std::vector<int> UiComponent::GetAllLoadingUiFormSerialIds() const {
  std::vector<int> serialIds;
  serialIds.reserve(m_loading.size());
  // The map is sorted by serial id and ids only count up, which gives request order.
  for (const auto& loading : m_loading) serialIds.push_back(loading.first);
  return serialIds;
}

void UiComponent::CloseUiForm(int serialId, UserData userData) {
  if (m_loading.erase(serialId) > 0) {
    // Remembers the id so that the completion, which still arrives, is recognised and dropped. No
    // hook or event follows, and userData goes unused.
    m_cancelled.insert(serialId);
    return;
  }
  UiFormHandle* form = GetUiForm(serialId);
  if (form == nullptr) {
    engine::Log::Warning("UI: no form with serial id " + std::to_string(serialId) + " is open or loading");
    return;
  }
  CloseUiForm(form, std::move(userData));
}

void UiComponent::CloseUiForm(UiFormHandle* uiForm, UserData userData) {
  if (uiForm == nullptr) {
    engine::Log::Warning("UI: cannot close a form that does not exist");
    return;
  }
  // Also refuses a form that belongs to another manager, or one whose links were cut by
  // DetachAllForms.
  if (!uiForm->IsOpen() || uiForm->m_manager.Get() != this || uiForm->m_group == nullptr) {
    engine::Log::Warning("UI: the form '" + uiForm->UiFormAssetName() + "' (serial id " +
                         std::to_string(uiForm->SerialId()) + ") is not open");
    return;
  }
  UiGroup& group = *uiForm->m_group;
  // Closing marks the form first, so that a hook below cannot close or refocus it again.
  uiForm->m_state = UiFormHandle::State::Closing;
  // From here on GetUiForm no longer finds the form, so OnClose runs with it already out of the
  // group.
  group.RemoveUiForm(*uiForm);
  uiForm->Close(m_isShutdown, userData);
  // Lets the forms that were under this one move up: the new top form is revealed, and forms
  // paused only because of this one resume.
  group.Refresh();
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    // Carries the id and the asset name rather than the form, because the event is queued and the
    // instance may serve another request by the time it is delivered.
    events->Fire(this, CloseUiFormCompleteEventArgs::Create(uiForm->SerialId(), uiForm->UiFormAssetName(),
                                                            &group, std::move(userData)));
  }
  // Comes last, so the instance cannot be taken from the pool while its closing is still in
  // progress.
  Recycle(*uiForm);
}

void UiComponent::CloseAllLoadedUiForms(const UserData& userData) {
  // A hook may close or reopen forms meanwhile: close only what is still the form it was.
  std::vector<std::pair<engine::Handle<UiFormHandle>, int>> forms;
  // Holds handles and serial ids instead of plain pointers, since closing one form can destroy or
  // reopen another in this list.
  for (UiFormHandle* form : GetAllLoadedUiForms()) forms.emplace_back(form, form->SerialId());
  for (const auto& [handle, serialId] : forms) {
    UiFormHandle* form = handle.Get();
    if (form != nullptr && form->IsOpen() && form->SerialId() == serialId) CloseUiForm(form, userData);
  }
}

void UiComponent::CloseAllLoadingUiForms() {
  // The ids move to m_cancelled before the map is cleared; without that record the late
  // completions could not be matched to a cancelled request.
  for (const auto& loading : m_loading) m_cancelled.insert(loading.first);
  m_loading.clear();
}

void UiComponent::RefocusUiForm(UiFormHandle* uiForm, const UserData& userData) {
  if (uiForm == nullptr || !uiForm->IsOpen() || uiForm->m_manager.Get() != this ||
      uiForm->m_group == nullptr) {
    engine::Log::Warning("UI: cannot refocus a form that is not open");
    return;
  }
  UiGroup& group = *uiForm->m_group;
  // Only reorders the list; the Refresh after it covers the former top form and reveals this one,
  // so OnRefocus comes after those hooks.
  group.RefocusUiForm(*uiForm);
  group.Refresh();
  uiForm->Refocus(userData);
}

int UiComponent::PooledCount(std::string_view uiFormAssetName) const {
  // Uses find, so asking about an unknown asset adds no empty entry to the pool.
  const auto it = m_pool.find(std::string(uiFormAssetName));
  return it == m_pool.end() ? 0 : static_cast<int>(it->second.size());
}

int UiComponent::PooledCount() const {
  int count = 0;
  for (const auto& [asset, forms] : m_pool) count += static_cast<int>(forms.size());
  return count;
}

void UiComponent::Recycle(UiFormHandle& form) {
  form.m_state = UiFormHandle::State::Closed;
  engine::SceneObject& instance = form.Owner();
  // OnClose of the base hides the form; a logic that skipped it still must not stay active.
  instance.SetActive(false);
  form.Recycle();
  // An object on its way out must not enter the pool, where a later open could pick it up.
  if (instance.IsDestroying() || form.IsOpen()) return;
  // Added after OnRecycle, so an open of the same asset from inside that hook cannot take this
  // very instance.
  m_pool[form.UiFormAssetName()].push_back(&form);
}

UiFormHandle* UiComponent::TakeFromPool(std::string_view uiFormAssetName) {
  const auto it = m_pool.find(std::string(uiFormAssetName));
  if (it == m_pool.end()) return nullptr;
  std::vector<UiFormHandle*>& forms = it->second;
  // Takes the most recently closed instance first. One that is being destroyed or has lost its
  // logic is dropped from the pool and the next is tried; null sends the caller on to a fresh
  // load.
  while (!forms.empty()) {
    UiFormHandle* form = forms.back();
    forms.pop_back();
    if (!form->Owner().IsDestroying() && form->Logic() != nullptr) return form;
  }
  return nullptr;
}

void UiComponent::Forget(UiFormHandle& form) {
  // The form may be open in a group or waiting in the pool, so both are searched. No hooks run, as
  // the instance is already going away.
  for (const auto& group : m_groups) group->Forget(form);
  for (auto& [asset, forms] : m_pool) std::erase(forms, &form);
  form.m_state = UiFormHandle::State::Closed;
}

void UiComponent::DetachAllForms() {
  auto detach = [](UiFormHandle* form) {
    // With no manager set, the form's own destruction will not call Forget on this component.
    form->m_manager = {};
    form->m_group = nullptr;
    form->m_state = UiFormHandle::State::Closed;
  };
  for (const auto& group : m_groups) {
    for (const UiGroup::Entry& entry : group->m_forms) detach(entry.form);
    group->m_forms.clear();
  }
  for (auto& [asset, forms] : m_pool) {
    for (UiFormHandle* form : forms) detach(form);
  }
  m_pool.clear();
}

engine::SceneObject* UiComponent::InstanceRoot() const {
  return m_instanceRoot.Get();
}

}  // namespace appfw
