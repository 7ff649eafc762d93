/*
 * Keeps a stack of open forms, top first, and turns changes to it into pause, resume, cover,
 * reveal and depth calls on the forms. Adding, removing and refocusing only edit the list and
 * raise m_changes; a later Refresh works out the new state of the forms and calls the hooks whose
 * flag differs. Since a hook can re-enter the group, a walk compares m_changes with the number it
 * started with and gives up once they differ.
 */
#include "appfw/ui/UiGroup.h"

#include <algorithm>

#include "appfw/ui/UiFormHandle.h"
#include "appfw/ui/UiGroupHelperBase.h"
#include "engine/scene/SceneObject.h"

namespace appfw {

UiGroup::UiGroup(std::string name, int depth, engine::SceneObject& object, UiGroupHelperBase* helper)
    : m_name(std::move(name)), m_depth(depth), m_object(&object), m_helper(helper) {
  // SetDepth returns early for an equal depth, so the helper gets its first depth here.
  if (helper != nullptr) helper->SetDepth(depth);
}

void UiGroup::SetDepth(int depth) {
  if (m_depth == depth) return;
  m_depth = depth;
  if (UiGroupHelperBase* helper = Helper()) helper->SetDepth(depth);
  Refresh();
}

void UiGroup::SetPause(bool pause) {
  if (m_pause == pause) return;
  m_pause = pause;
  Refresh();
}

UiFormHandle* UiGroup::CurrentUiForm() const {
  return m_forms.empty() ? nullptr : m_forms.front().form;
}

bool UiGroup::HasUiForm(int serialId) const {
  return GetUiForm(serialId) != nullptr;
}

bool UiGroup::HasUiForm(std::string_view uiFormAssetName) const {
  return GetUiForm(uiFormAssetName) != nullptr;
}

UiFormHandle* UiGroup::GetUiForm(int serialId) const {
  for (const Entry& entry : m_forms) {
    if (entry.form->SerialId() == serialId) return entry.form;
  }
  return nullptr;
}

UiFormHandle* UiGroup::GetUiForm(std::string_view uiFormAssetName) const {
  for (const Entry& entry : m_forms) {
    if (entry.form->UiFormAssetName() == uiFormAssetName) return entry.form;
  }
  return nullptr;
}

std::vector<UiFormHandle*> UiGroup::GetUiForms(std::string_view uiFormAssetName) const {
  std::vector<UiFormHandle*> forms;
  for (const Entry& entry : m_forms) {
    if (entry.form->UiFormAssetName() == uiFormAssetName) forms.push_back(entry.form);
  }
  return forms;
}

std::vector<UiFormHandle*> UiGroup::GetAllUiForms() const {
  std::vector<UiFormHandle*> forms;
  forms.reserve(m_forms.size());
  for (const Entry& entry : m_forms) forms.push_back(entry.form);
  return forms;
}

void UiGroup::Refresh() {
  // Example: A on top, then B that pauses covered forms, then C, in an unpaused group. They get
  // depths 3, 2 and 1; A is running and revealed, B running but covered, C covered and paused.
  // Each flag is set before its hook, so a walk started inside the hook does not repeat it.
  const std::uint64_t walk = ++m_changes;
  bool pause = m_pause;
  bool cover = false;
  // A form being closed is still listed while its cover and pause hooks run; it takes no part.
  int depth = static_cast<int>(std::count_if(m_forms.begin(), m_forms.end(), [](const Entry& e) {
    return e.form->m_state != UiFormHandle::State::Closing;
  }));
  // Hooks may run anything; the list is read by index and the walk stops at the first change,
  // because whoever made the change refreshes the group itself.
  for (std::size_t i = 0; i < m_forms.size(); ++i) {
    UiFormHandle* form = m_forms[i].form;
    if (form->m_state == UiFormHandle::State::Closing) continue;
    form->DepthChanged(m_depth, depth--);
    if (m_changes != walk) return;
    if (pause) {
      if (!m_forms[i].covered) {
        m_forms[i].covered = true;
        form->Cover();
        if (m_changes != walk) return;
      }
      if (!m_forms[i].paused) {
        m_forms[i].paused = true;
        form->Pause();
        if (m_changes != walk) return;
      }
      continue;
    }
    if (m_forms[i].paused) {
      m_forms[i].paused = false;
      form->Resume();
      if (m_changes != walk) return;
    }
    // The form that pauses covered forms stays running itself; everything below it pauses.
    if (form->PauseCoveredUiForm()) pause = true;
    if (cover) {
      if (!m_forms[i].covered) {
        m_forms[i].covered = true;
        form->Cover();
        if (m_changes != walk) return;
      }
    } else {
      if (m_forms[i].covered) {
        m_forms[i].covered = false;
        form->Reveal();
        if (m_changes != walk) return;
      }
      cover = true;
    }
  }
}

void UiGroup::AddUiForm(UiFormHandle& form) {
  ++m_changes;
  // Both flags start true, so the next Refresh of an unpaused group resumes the new top form and
  // reveals it.
  m_forms.insert(m_forms.begin(), Entry{&form, true, true});
}

void UiGroup::RemoveUiForm(UiFormHandle& form) {
  ++m_changes;
  // The hooks below may change the list; the entry is looked up again after each.
  if (Entry* entry = Find(form); entry != nullptr && !entry->covered) {
    // Written before the hook, since `entry` may dangle once it has run.
    entry->covered = true;
    form.Cover();
  }
  if (Entry* entry = Find(form); entry != nullptr && !entry->paused) {
    entry->paused = true;
    form.Pause();
  }
  Forget(form);
}

void UiGroup::RefocusUiForm(UiFormHandle& form) {
  const auto it =
      std::find_if(m_forms.begin(), m_forms.end(), [&](const Entry& e) { return e.form == &form; });
  if (it == m_forms.end()) return;
  ++m_changes;
  // With A, B, C and `it` at C the order becomes C, A, B. The entry keeps its flags, so Refresh
  // still sees what has to change.
  std::rotate(m_forms.begin(), it, it + 1);
}

void UiGroup::Forget(UiFormHandle& form) {
  const auto it =
      std::find_if(m_forms.begin(), m_forms.end(), [&](const Entry& e) { return e.form == &form; });
  if (it == m_forms.end()) return;
  // A form must leave the list before its instance dies, because the lookups and Refresh use the
  // stored pointers unchecked.
  ++m_changes;
  m_forms.erase(it);
}

UiGroup::Entry* UiGroup::Find(const UiFormHandle& form) {
  for (Entry& entry : m_forms) {
    if (entry.form == &form) return &entry;
  }
  return nullptr;
}

}  // namespace appfw
