/*
 * Opens and closes UI forms under serial ids and keeps closed instances for reuse. An open takes a
 * pooled instance of the same asset if there is one, else loads the template and clones it once
 * loaded; both ways end in OpenInstance. A close takes the form out of its group, runs its hooks
 * and puts it in the pool. A serial id waits in m_loading until its load completes, or moves to
 * m_cancelled when the request is closed first. Form hooks may call back in here, so loops that
 * run them walk snapshots matched by serial id.
 */
#include "appfw/ui/UIComponent.h"

#include <algorithm>
#include <utility>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/DefaultUIGroupHelper.h"
#include "appfw/ui/UIForm.h"
#include "appfw/ui/UIFormEvents.h"
#include "appfw/ui/UIFormLogic.h"
#include "appfw/ui/UIGroup.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Clone.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace appfw {

void UIGroupConfig::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "name", name);
  engine::Field(visitor, "depth", depth);
}

// Start values only: OnCreated makes the groups from whatever m_uiGroups holds by then.
UIComponent::UIComponent() : m_uiGroups{{"Default", 0}, {"Root", 1}, {"Popup", 2}} {}

// Covers a component that goes without OnDestroyed; after that call the lists are already empty
// and this does nothing.
UIComponent::~UIComponent() {
  DetachAllForms();
}

void UIComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "uiGroups", m_uiGroups);
  engine::Field(visitor, "uiGroupHelperTypeName", m_uiGroupHelperTypeName);
  engine::Field(visitor, "instanceRoot", m_instanceRoot);
}

void UIComponent::OnCreated() {
  FrameworkComponent::OnCreated();
  // A declared group with an empty or repeated name is logged and skipped; the ones after it are
  // still made.
  for (const UIGroupConfig& config : m_uiGroups) AddUIGroup(config.name, config.depth);
}

// Forms are detached before the groups are freed, because each open form holds a plain pointer to
// its group.
void UIComponent::OnDestroyed() {
  DetachAllForms();
  m_groups.clear();
  m_loading.clear();
  m_cancelled.clear();
  FrameworkComponent::OnDestroyed();
}

void UIComponent::OnShutdown(ShutdownType /*type*/) {
  // CloseUIForm hands this flag to each form's OnClose, so it must be set around the closing and
  // reset after it.
  m_isShutdown = true;
  CloseAllLoadedUIForms();
  // Comes second so that a load requested by a close hook in the line above is cancelled too.
  CloseAllLoadingUIForms();
  m_isShutdown = false;
}

void UIComponent::Tick() {
  // Hooks may open and close forms: walk a snapshot, and skip a form that has closed or now
  // serves another request since the snapshot was taken.
  m_updating.clear();
  // Serial ids are stored beside the handles because a pooled instance keeps its address but gets
  // a new id each time it is opened.
  for (const auto& group : m_groups) {
    for (const UIGroup::Entry& entry : group->m_forms)
      m_updating.emplace_back(entry.form, entry.form->SerialId());
  }
  const float elapse = engine::Time::DeltaTime();
  const float realElapse = engine::Time::UnscaledDeltaTime();
  // A form opened by a hook during this walk is not in the snapshot and gets its first update on
  // the next tick. The same holds for one closed as id 4 and reopened as id 9: it is open, but the
  // ids differ.
  for (const auto& [handle, serialId] : m_updating) {
    UIForm* form = handle.Get();
    if (form != nullptr && form->IsOpen() && form->SerialId() == serialId) form->Update(elapse, realElapse);
  }
  m_updating.clear();
}

bool UIComponent::AddUIGroup(std::string_view uiGroupName, int depth) {
  if (uiGroupName.empty()) {
    engine::Log::Warning("UI: a UI group needs a name");
    return false;
  }
  if (HasUIGroup(uiGroupName)) {
    engine::Log::Warning("UI: the UI group '" + std::string(uiGroupName) + "' already exists");
    return false;
  }
  // Without a configured instance root, or once that object is gone, groups are placed under the
  // component's own object.
  engine::SceneObject* parent = m_instanceRoot.Get();
  if (parent == nullptr) parent = &Owner();
  engine::SceneObject& object = parent->CreateChild(std::string(uiGroupName));

  // The cast gives null both when nothing was made and when the component is of another kind, so
  // both cases reach the fallback. The helper pointer stays usable after the move, since only
  // ownership passes to the object.
  std::unique_ptr<engine::Component> made = engine::ComponentRegistry::Create(m_uiGroupHelperTypeName);
  auto* helper = dynamic_cast<UIGroupHelperBase*>(made.get());
  if (helper != nullptr) {
    object.AddComponent(std::move(made));
  } else {
    engine::Log::Error("UI: '" + m_uiGroupHelperTypeName + "' is not a UI group helper kind; the UI group '" +
                       std::string(uiGroupName) + "' uses DefaultUIGroupHelper");
    helper = &object.AddComponent<DefaultUIGroupHelper>();
  }
  m_groups.push_back(std::make_unique<UIGroup>(std::string(uiGroupName), depth, object, helper));
  return true;
}

bool UIComponent::HasUIGroup(std::string_view uiGroupName) const {
  return GetUIGroup(uiGroupName) != nullptr;
}

// Names are unique, as AddUIGroup refuses duplicates, so the first match is the only one.
UIGroup* UIComponent::GetUIGroup(std::string_view uiGroupName) const {
  for (const auto& group : m_groups) {
    if (group->Name() == uiGroupName) return group.get();
  }
  return nullptr;
}

std::vector<UIGroup*> UIComponent::GetAllUIGroups() const {
  std::vector<UIGroup*> groups;
  groups.reserve(m_groups.size());
  for (const auto& group : m_groups) groups.push_back(group.get());
  return groups;
}

// The serial id is used up even when the open fails, and the failure event carries the same id.
// With a pooled instance the form's OnOpen runs inside this call, before the caller has the id.
int UIComponent::OpenUIForm(std::string_view uiFormAssetName, std::string_view uiGroupName, int priority,
                            bool pauseCoveredUIForm, UserData userData) {
  OpenRequest request{++m_serial, std::string(uiFormAssetName), std::string(uiGroupName), pauseCoveredUIForm};
  if (request.assetName.empty()) {
    Fail(request, "no asset name was given", userData);
    return request.serialId;
  }
  UIGroup* group = GetUIGroup(uiGroupName);
  if (group == nullptr) {
    Fail(request, "there is no UI group '" + request.groupName + "'", userData);
    return request.serialId;
  }
  if (UIForm* pooled = TakeFromPool(request.assetName)) {
    // A pooled form has had its OnInit already, hence false, and waited for no load, hence
    // duration 0.
    OpenInstance(*pooled, request, *group, false, 0.0f, userData);
    return request.serialId;
  }
  ResourceComponent* resources = FrameworkRegistry::Get<ResourceComponent>();
  if (resources == nullptr) {
    Fail(request, "there is no resource component to load it", userData);
    return request.serialId;
  }
  // Entered before LoadAsset, because a callback that ran inside that call would otherwise find no
  // entry and be ignored.
  m_loading.emplace(request.serialId, request.assetName);
  // The component may be gone, or on its way out, by the time the load completes: a form placed
  // under a dying manager would be torn down with it before anyone saw it.
  const engine::Handle<UIComponent> self(this);
  // The callbacks copy the whole request, since the local one is gone when a later load completes.
  LoadAssetCallbacks callbacks;
  callbacks.success = [self, request](const std::string&, const Asset& asset, float duration,
                                      const UserData& data) {
    UIComponent* manager = self.Get();
    if (manager != nullptr && !manager->IsDestroying())
      manager->OnLoadSuccess(request, asset, duration, data);
  };
  callbacks.failure = [self, request](const std::string&, LoadResourceStatus, const std::string& message,
                                      const UserData& data) {
    UIComponent* manager = self.Get();
    if (manager != nullptr && !manager->IsDestroying()) manager->OnLoadFailure(request, message, data);
  };
  resources->LoadAsset(request.assetName, priority, std::move(callbacks), std::move(userData));
  return request.serialId;
}

// Turns a loaded template into an open form. The group is looked up again by name, as the request
// carries no group pointer. Each check that fails ends in Fail, so a request that was not
// cancelled gets its failure event.
void UIComponent::OnLoadSuccess(const OpenRequest& request, const Asset& asset, float duration,
                                const UserData& userData) {
  if (m_cancelled.erase(request.serialId) > 0) return;  // closed while loading: dropped
  if (m_loading.erase(request.serialId) == 0) return;   // not ours any more (cancelled at shutdown)
  UIGroup* group = GetUIGroup(request.groupName);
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
  if (asset.prototype->GetComponent<UIFormLogic>() == nullptr) {
    Fail(request, "the template has no UIFormLogic on its root object", userData);
    return;
  }
  engine::SceneObject& instance = engine::Instantiate(*asset.prototype, *parent);
  UIFormLogic* logic = instance.GetComponent<UIFormLogic>();
  if (logic == nullptr) {
    // The logic's kind could not be made again for the copy (logged by the cloner).
    instance.SetActive(false);
    if (engine::World* world = instance.GetWorld()) world->Destroy(instance);
    Fail(request, "the form logic of the template could not be copied", userData);
    return;
  }
  // The form and its logic are linked both ways before OpenInstance, because the hooks called
  // there reach the logic through m_logic, and a hook that closes the form needs m_manager to
  // match.
  auto& form = instance.AddComponent<UIForm>();
  form.m_manager = this;
  form.m_logic = logic;
  form.m_assetName = request.assetName;
  logic->m_uiForm = &form;
  OpenInstance(form, request, *group, true, duration, userData);
}

// A cancelled request returns before Fail, so closing a form while it loads raises no failure
// event, even if the load then fails.
void UIComponent::OnLoadFailure(const OpenRequest& request, const std::string& message,
                                const UserData& userData) {
  if (m_cancelled.erase(request.serialId) > 0) return;
  if (m_loading.erase(request.serialId) == 0) return;
  Fail(request, "the template could not be loaded: " + message, userData);
}

// Shared last stage for new and pooled instances. The id and group are set before any hook, so
// OnInit and OnOpen can read them. The form is marked open and joins its group before OnOpen,
// which lets that hook close it again.
void UIComponent::OpenInstance(UIForm& form, const OpenRequest& request, UIGroup& group, bool isNewInstance,
                               float duration, const UserData& userData) {
  form.m_serialId = request.serialId;
  form.m_group = &group;
  form.m_pauseCoveredUIForm = request.pauseCoveredUIForm;
  engine::SceneObject& instance = form.Owner();
  // The pool is keyed by asset alone and closing does not move the instance, so a form last shown
  // in "Popup" may be reused for "Root" and must change parents.
  if (engine::SceneObject* parent = group.Object(); parent != nullptr && instance.Parent() != parent) {
    instance.SetParent(parent, false);
  }
  if (isNewInstance) form.Init(userData);
  form.m_state = UIForm::State::Open;
  group.AddUIForm(form);
  form.Open(userData);
  // Runs after OnOpen, so that hooks called by the refresh reach a form that has already been
  // opened.
  group.Refresh();
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    events->Fire(this, OpenUIFormSuccessEventArgs::Create(&form, duration, userData));
  }
}

// Common end of every failed open. Without an event component the log line is the only sign of the
// failure.
void UIComponent::Fail(const OpenRequest& request, const std::string& reason, const UserData& userData) {
  engine::Log::Error("UI: cannot open the form '" + request.assetName + "' in the UI group '" +
                     request.groupName + "': " + reason);
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    events->Fire(this,
                 OpenUIFormFailureEventArgs::Create(request.serialId, request.assetName, request.groupName,
                                                    request.pauseCoveredUIForm, reason, userData));
  }
}

bool UIComponent::IsLoadingUIForm(int serialId) const {
  return m_loading.contains(serialId);
}

// Entries are keyed by serial id, so the asset name has to be searched for. Two requests for one
// asset are two entries, and this stays true until both are done.
bool UIComponent::IsLoadingUIForm(std::string_view uiFormAssetName) const {
  return std::any_of(m_loading.begin(), m_loading.end(),
                     [&](const auto& loading) { return loading.second == uiFormAssetName; });
}

bool UIComponent::HasUIForm(int serialId) const {
  return GetUIForm(serialId) != nullptr;
}

bool UIComponent::HasUIForm(std::string_view uiFormAssetName) const {
  return GetUIForm(uiFormAssetName) != nullptr;
}

UIForm* UIComponent::GetUIForm(int serialId) const {
  for (const auto& group : m_groups) {
    if (UIForm* form = group->GetUIForm(serialId)) return form;
  }
  return nullptr;
}

// Several open forms may share an asset; this returns the first, going through the groups in the
// order they were added. Pooled forms are not searched.
UIForm* UIComponent::GetUIForm(std::string_view uiFormAssetName) const {
  for (const auto& group : m_groups) {
    if (UIForm* form = group->GetUIForm(uiFormAssetName)) return form;
  }
  return nullptr;
}

std::vector<UIForm*> UIComponent::GetUIForms(std::string_view uiFormAssetName) const {
  std::vector<UIForm*> forms;
  for (const auto& group : m_groups) {
    for (const UIGroup::Entry& entry : group->m_forms) {
      if (entry.form->UIFormAssetName() == uiFormAssetName) forms.push_back(entry.form);
    }
  }
  return forms;
}

std::vector<UIForm*> UIComponent::GetAllLoadedUIForms() const {
  std::vector<UIForm*> forms;
  for (const auto& group : m_groups) {
    for (const UIGroup::Entry& entry : group->m_forms) forms.push_back(entry.form);
  }
  return forms;
}

std::vector<int> UIComponent::GetAllLoadingUIFormSerialIds() const {
  std::vector<int> serialIds;
  serialIds.reserve(m_loading.size());
  for (const auto& loading : m_loading) serialIds.push_back(loading.first);
  return serialIds;
}

// A loading request has no form to close yet. Its id moves to m_cancelled, where the load callback
// finds it, drops the result and removes the id.
void UIComponent::CloseUIForm(int serialId, UserData userData) {
  if (m_loading.erase(serialId) > 0) {
    m_cancelled.insert(serialId);
    return;
  }
  UIForm* form = GetUIForm(serialId);
  if (form == nullptr) {
    engine::Log::Warning("UI: no form with serial id " + std::to_string(serialId) + " is open or loading");
    return;
  }
  CloseUIForm(form, std::move(userData));
}

void UIComponent::CloseUIForm(UIForm* uiForm, UserData userData) {
  if (uiForm == nullptr) {
    engine::Log::Warning("UI: cannot close a form that does not exist");
    return;
  }
  // A form already closing fails the first test, so a second close from one of its own hooks only
  // logs a warning.
  if (!uiForm->IsOpen() || uiForm->m_manager.Get() != this || uiForm->m_group == nullptr) {
    engine::Log::Warning("UI: the form '" + uiForm->UIFormAssetName() + "' (serial id " +
                         std::to_string(uiForm->SerialId()) + ") is not open");
    return;
  }
  UIGroup& group = *uiForm->m_group;
  // Closing marks the form first, so that a hook below cannot close or refocus it again.
  uiForm->m_state = UIForm::State::Closing;
  group.RemoveUIForm(*uiForm);
  uiForm->Close(m_isShutdown, userData);
  group.Refresh();
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    // Created before Recycle, while the form still carries this serial id; once pooled, it may be
    // opened under another one.
    events->Fire(this, CloseUIFormCompleteEventArgs::Create(uiForm->SerialId(), uiForm->UIFormAssetName(),
                                                            &group, std::move(userData)));
  }
  Recycle(*uiForm);
}

void UIComponent::CloseAllLoadedUIForms(const UserData& userData) {
  // A hook may close or reopen forms meanwhile: close only what is still the form it was.
  std::vector<std::pair<engine::Handle<UIForm>, int>> forms;
  for (UIForm* form : GetAllLoadedUIForms()) forms.emplace_back(form, form->SerialId());
  // If the hook of form 3 closes form 5 and reopens that instance as 8, the stored 5 no longer
  // matches and the new form stays open.
  for (const auto& [handle, serialId] : forms) {
    UIForm* form = handle.Get();
    if (form != nullptr && form->IsOpen() && form->SerialId() == serialId) CloseUIForm(form, userData);
  }
}

// The loads themselves go on; each one's callback later removes its id from m_cancelled. No event
// is fired for these requests.
void UIComponent::CloseAllLoadingUIForms() {
  for (const auto& loading : m_loading) m_cancelled.insert(loading.first);
  m_loading.clear();
}

void UIComponent::RefocusUIForm(UIForm* uiForm, const UserData& userData) {
  if (uiForm == nullptr || !uiForm->IsOpen() || uiForm->m_manager.Get() != this ||
      uiForm->m_group == nullptr) {
    engine::Log::Warning("UI: cannot refocus a form that is not open");
    return;
  }
  UIGroup& group = *uiForm->m_group;
  // The group is reordered and refreshed first, so OnRefocus runs with the new order in place.
  group.RefocusUIForm(*uiForm);
  group.Refresh();
  uiForm->Refocus(userData);
}

int UIComponent::PooledCount(std::string_view uiFormAssetName) const {
  // Uses find because operator[] would add an empty entry for each unknown asset.
  const auto it = m_pool.find(std::string(uiFormAssetName));
  return it == m_pool.end() ? 0 : static_cast<int>(it->second.size());
}

int UIComponent::PooledCount() const {
  int count = 0;
  for (const auto& [asset, forms] : m_pool) count += static_cast<int>(forms.size());
  return count;
}

// Last step of a close. The form enters the pool only after OnRecycle, so an open made from that
// hook cannot be given this same instance.
void UIComponent::Recycle(UIForm& form) {
  form.m_state = UIForm::State::Closed;
  engine::SceneObject& instance = form.Owner();
  // OnClose of the base hides the form; a logic that skipped it still must not stay active.
  instance.SetActive(false);
  form.Recycle();
  // Tested after the hook: an instance being destroyed or a form in use must not be handed out by
  // TakeFromPool.
  if (instance.IsDestroying() || form.IsOpen()) return;
  m_pool[form.UIFormAssetName()].push_back(&form);
}

// Takes the most recently closed form first. Entries that are being destroyed or have lost their
// logic are dropped for good on the way; null tells OpenUIForm to load the template.
UIForm* UIComponent::TakeFromPool(std::string_view uiFormAssetName) {
  const auto it = m_pool.find(std::string(uiFormAssetName));
  if (it == m_pool.end()) return nullptr;
  std::vector<UIForm*>& forms = it->second;
  while (!forms.empty()) {
    UIForm* form = forms.back();
    forms.pop_back();
    if (!form->Owner().IsDestroying() && form->Logic() != nullptr) return form;
  }
  return nullptr;
}

// Called by a form that is going away. The groups and the pool hold plain pointers, so each list
// must lose this one before the memory is freed.
void UIComponent::Forget(UIForm& form) {
  for (const auto& group : m_groups) group->Forget(form);
  for (auto& [asset, forms] : m_pool) std::erase(forms, &form);
  form.m_state = UIForm::State::Closed;
}

// Cuts the links in both directions without running hooks or destroying instances. A form that
// outlives the manager then has no manager to call Forget on and no pointer to a freed group.
void UIComponent::DetachAllForms() {
  auto detach = [](UIForm* form) {
    form->m_manager = {};
    form->m_group = nullptr;
    form->m_state = UIForm::State::Closed;
  };
  for (const auto& group : m_groups) {
    for (const UIGroup::Entry& entry : group->m_forms) detach(entry.form);
    group->m_forms.clear();
  }
  for (auto& [asset, forms] : m_pool) {
    for (UIForm* form : forms) detach(form);
  }
  m_pool.clear();
}

}  // namespace appfw
