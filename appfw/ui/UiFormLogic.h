#pragma once

// The behaviour of one UI form: a component on the root object of the form's template, found by
// the form manager when it places a copy of the template. Subclasses override the hooks they
// need and call the base first. Main thread only.
//
// Hooks, as the form manager (UiComponent) calls them:
// - OnInit: once per instance, when the copy has just been placed (a reused instance is not
//   initialised again).
// - OnOpen: each time the form is opened; the group has already put it on top.
// - OnClose: when the form is closed, after its group took it out (isShutdown at shutdown).
// - OnRecycle: when the closed instance has gone back to the form manager's pool.
// - OnPause / OnResume: the form stops / starts again being the interactive part of its group
//   (a form covered by one that pauses covered forms, or the whole group paused).
// - OnCover / OnReveal: another form is / is no longer above it.
// - OnRefocus: the form was moved back to the top of its group.
// - OnUpdate: every frame while the form is open.
// - OnDepthChanged: the form's position in its group (1 is the bottom) or the group's depth.
// A hook may open, close or refocus forms, itself included.

#include "appfw/base/UserData.h"
#include "engine/scene/Component.h"

namespace appfw {

class UiFormHandle;

class UiFormLogic : public engine::Component {
 public:
  virtual void OnInit(const UserData& userData);
  virtual void OnRecycle();
  // Makes the form available and visible (activates its object).
  virtual void OnOpen(const UserData& userData);
  // Hides the form and makes it unavailable (deactivates its object).
  virtual void OnClose(bool isShutdown, const UserData& userData);
  virtual void OnPause();
  virtual void OnResume();
  virtual void OnCover();
  virtual void OnReveal();
  virtual void OnRefocus(const UserData& userData);
  // Seconds of scaled and of real time since the last frame.
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);
  // `uiGroupDepth`: the group's depth; `depthInUIGroup`: 1 for the bottom form of the group,
  // the number of forms in it for the top one.
  virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

  // The form manager's handle of this form; null until the form manager has placed it.
  appfw::UiFormHandle* UiFormHandle() const { return m_uiForm; }
  // Open (between OnOpen and OnClose).
  bool Available() const { return m_available; }
  // Open and shown.
  bool Visible() const { return m_available && m_visible; }
  // Shows or hides an open form (its object's active flag); ignored while the form is closed.
  void SetVisible(bool visible);

 private:
  friend class UiComponent;
  appfw::UiFormHandle* m_uiForm = nullptr;
  bool m_available = false;
  bool m_visible = false;
};

}  // namespace appfw
