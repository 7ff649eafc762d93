#pragma once

// A named layer of UI forms with a depth. Its forms are ordered top first: a newly opened or
// refocused form goes on top. Refresh hands out depths and decides which forms are paused and
// covered. The form manager (UiComponent) owns the groups; a group only refers to its forms.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/ui/UiGroupHelperBase.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

namespace appfw {

class UiFormHandle;

class UiGroup {
 public:
  // `object` carries `helper`; the scene owns both.
  UiGroup(std::string name, int depth, engine::SceneObject& object, UiGroupHelperBase* helper);
  UiGroup(const UiGroup&) = delete;
  UiGroup& operator=(const UiGroup&) = delete;

  const std::string& Name() const { return m_name; }

  int Depth() const { return m_depth; }
  // Tells the helper and refreshes the forms (their OnDepthChanged sees the new depth).
  void SetDepth(int depth);

  // A paused group pauses and covers all of its forms.
  bool Pause() const { return m_pause; }
  void SetPause(bool pause);

  // Open forms in the group.
  int UiFormCount() const { return static_cast<int>(m_forms.size()); }
  // The top form, or null.
  UiFormHandle* CurrentUiForm() const;

  bool HasUiForm(int serialId) const;
  bool HasUiForm(std::string_view uiFormAssetName) const;
  // The form with this serial id / the top one of this asset, or null.
  UiFormHandle* GetUiForm(int serialId) const;
  UiFormHandle* GetUiForm(std::string_view uiFormAssetName) const;
  // Every open form of this asset, top first.
  std::vector<UiFormHandle*> GetUiForms(std::string_view uiFormAssetName) const;
  // Every open form, top first.
  std::vector<UiFormHandle*> GetAllUiForms() const;

  // The group's object (the parent of its forms' instances); null once destroyed.
  engine::SceneObject* Object() const { return m_object.Get(); }
  UiGroupHelperBase* Helper() const { return m_helper.Get(); }

  // Walks the forms from the top: the top one gets depth UiFormCount(), each one below one less
  // (OnDepthChanged); then pauses, resumes, covers and reveals them. In a paused group every form
  // is covered and paused. Otherwise every form is resumed down to and including the first one
  // that pauses covered forms, and those below it are paused; the top form is revealed and the
  // ones below it covered. Each hook runs only on a change. A hook that changes the group (opens,
  // closes or refocuses a form, or refreshes again) ends this walk; the change refreshes anew.
  void Refresh();

 private:
  friend class UiComponent;

  struct Entry {
    UiFormHandle* form = nullptr;
    bool paused = true;  // a form enters its group paused and covered
    bool covered = true;
  };

  // Puts `form` on top (not yet refreshed).
  void AddUiForm(UiFormHandle& form);
  // Covers and pauses `form` if it is not yet, then takes it out (not yet refreshed).
  void RemoveUiForm(UiFormHandle& form);
  // Moves `form` to the top (not yet refreshed).
  void RefocusUiForm(UiFormHandle& form);
  // Drops `form` without any hook (its instance is being destroyed).
  void Forget(UiFormHandle& form);
  Entry* Find(const UiFormHandle& form);

  std::string m_name;
  int m_depth = 0;
  bool m_pause = false;
  engine::Handle<engine::SceneObject> m_object;
  engine::Handle<UiGroupHelperBase> m_helper;
  std::vector<Entry> m_forms;   // top first
  std::uint64_t m_changes = 0;  // counts every change, so that a walk notices one made by a hook
};

}  // namespace appfw
