/*
 * Keeps one group's forms as a list with the top form at the front and tells each form when it is
 * covered, revealed, paused or resumed. Adding and refocusing only reorder the list and run no
 * hooks; the caller must call Refresh afterwards, which walks from top to bottom and sends what
 * changed. Each entry's covered and paused flags record what its form was last told, so a hook
 * runs only on a real change.
 */
#include "appfw/ui/UIGroup.h"

#include <algorithm>

#include "appfw/ui/UIForm.h"
#include "appfw/ui/UIGroupHelperBase.h"
#include "engine/scene/SceneObject.h"

namespace appfw {

UIGroup::UIGroup(std::string name, int depth, engine::SceneObject& object, UIGroupHelperBase* helper)
    : m_name(std::move(name)), m_depth(depth), m_object(&object), m_helper(helper) {
  // Passed on directly, because SetDepth would return early for the depth just stored.
  if (helper != nullptr) helper->SetDepth(depth);
}

void UIGroup::SetDepth(int depth) {
  if (m_depth == depth) return;
  m_depth = depth;
  if (UIGroupHelperBase* helper = Helper()) helper->SetDepth(depth);
  Refresh();
}

void UIGroup::SetPause(bool pause) {
  if (m_pause == pause) return;
  m_pause = pause;
  Refresh();
}

UIForm* UIGroup::CurrentUIForm() const {
  return m_forms.empty() ? nullptr : m_forms.front().form;
}

bool UIGroup::HasUIForm(int serialId) const {
  return GetUIForm(serialId) != nullptr;
}

bool UIGroup::HasUIForm(std::string_view uiFormAssetName) const {
  return GetUIForm(uiFormAssetName) != nullptr;
}

UIForm* UIGroup::GetUIForm(int serialId) const {
  for (const Entry& entry : m_forms) {
    if (entry.form->SerialId() == serialId) return entry.form;
  }
  return nullptr;
}

UIForm* UIGroup::GetUIForm(std::string_view uiFormAssetName) const {
  // The search runs from the top down, so of several forms with this asset name the topmost is
  // returned.
  for (const Entry& entry : m_forms) {
    if (entry.form->UIFormAssetName() == uiFormAssetName) return entry.form;
  }
  return nullptr;
}

std::vector<UIForm*> UIGroup::GetUIForms(std::string_view uiFormAssetName) const {
  std::vector<UIForm*> forms;
  for (const Entry& entry : m_forms) {
    if (entry.form->UIFormAssetName() == uiFormAssetName) forms.push_back(entry.form);
  }
  return forms;
}

std::vector<UIForm*> UIGroup::GetAllUIForms() const {
  std::vector<UIForm*> forms;
  forms.reserve(m_forms.size());
  for (const Entry& entry : m_forms) forms.push_back(entry.form);
  return forms;
}

void UIGroup::Refresh() {
  // Refresh counts as a change too, so a refresh started inside a hook ends this outer walk at its
  // next check.
  const std::uint64_t walk = ++m_changes;
  bool pause = m_pause;
  bool cover = false;
  // A form being closed is still listed while its cover and pause hooks run; it takes no part.
  int depth = static_cast<int>(std::count_if(m_forms.begin(), m_forms.end(), [](const Entry& e) {
    return e.form->m_state != UIForm::State::Closing;
  }));
  // Hooks may run anything; the list is read by index and the walk stops at the first change,
  // because whoever made the change refreshes the group itself.
  for (std::size_t i = 0; i < m_forms.size(); ++i) {
    UIForm* form = m_forms[i].form;
    if (form->m_state == UIForm::State::Closing) continue;
    // The top form gets the highest number: with three open forms they receive 3, 2 and 1. If one
    // of them is closing, the other two receive 2 and 1.
    form->DepthChanged(m_depth, depth--);
    if (m_changes != walk) return;
    // Covers and pauses every remaining form; with the group itself paused that includes the top
    // one. Each flag is set before its hook, so a nested refresh does not send the same hook
    // twice.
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
    if (form->PauseCoveredUIForm()) pause = true;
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
      // The first running form is the top one and stays revealed; all forms after it are covered.
      cover = true;
    }
  }
}

void UIGroup::AddUIForm(UIForm& form) {
  ++m_changes;
  // A new form starts out marked covered and paused, so the next Refresh sends it Resume and then
  // Reveal if it is on top of an unpaused group.
  m_forms.insert(m_forms.begin(), Entry{&form, true, true});
}

void UIGroup::RemoveUIForm(UIForm& form) {
  ++m_changes;
  // The hooks below may change the list; the entry is looked up again after each.
  if (Entry* entry = Find(form); entry != nullptr && !entry->covered) {
    entry->covered = true;
    form.Cover();
  }
  if (Entry* entry = Find(form); entry != nullptr && !entry->paused) {
    entry->paused = true;
    form.Pause();
  }
  Forget(form);
}

void UIGroup::RefocusUIForm(UIForm& form) {
  const auto it =
      std::find_if(m_forms.begin(), m_forms.end(), [&](const Entry& e) { return e.form == &form; });
  if (it == m_forms.end()) return;
  ++m_changes;
  // Moves the entry to the front with its flags and keeps the order of the others: A, B, C with C
  // refocused becomes C, A, B.
  std::rotate(m_forms.begin(), it, it + 1);
}

void UIGroup::Forget(UIForm& form) {
  const auto it =
      std::find_if(m_forms.begin(), m_forms.end(), [&](const Entry& e) { return e.form == &form; });
  // A hook run by RemoveUIForm may already have taken the form out; then nothing is counted as a
  // change.
  if (it == m_forms.end()) return;
  ++m_changes;
  m_forms.erase(it);
}

UIGroup::Entry* UIGroup::Find(const UIForm& form) {
  for (Entry& entry : m_forms) {
    if (entry.form == &form) return &entry;
  }
  return nullptr;
}

}  // namespace appfw
