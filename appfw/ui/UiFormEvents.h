#pragma once

// The form manager's events, fired queued on the event bus with the UiComponent as sender. The
// argument objects come from the reference pool; handlers must not keep them past delivery.

#include <any>
#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/EventArgs.h"
#include "appfw/ui/UiFormHandle.h"
#include "engine/scene/Handle.h"

namespace appfw {

class UiGroup;

// A form was opened: placed from its template (Duration: seconds from the request) or reused
// from the pool (Duration 0).
class OpenUiFormSuccessEventArgs final : public EventArgs<OpenUiFormSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.OpenUiFormSuccessEventArgs");

  // The opened form; null if its instance has been destroyed since.
  appfw::UiFormHandle* UiFormHandle() const { return m_uiForm.Get(); }
  float Duration() const { return m_duration; }
  const std::any& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(appfw::UiFormHandle* uiForm, float duration, std::any userData) {
    m_uiForm = uiForm;
    m_duration = duration;
    m_userData = std::move(userData);
  }
  engine::Handle<appfw::UiFormHandle> m_uiForm;
  float m_duration = 0.0f;
  std::any m_userData;
};

// A form could not be opened (missing template, no form logic on its root, unknown group, ...).
class OpenUiFormFailureEventArgs final : public EventArgs<OpenUiFormFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.OpenUiFormFailureEventArgs");

  int SerialId() const { return m_serialId; }
  const std::string& UiFormAssetName() const { return m_uiFormAssetName; }
  const std::string& UiGroupName() const { return m_uiGroupName; }
  bool PauseCoveredUiForm() const { return m_pauseCoveredUiForm; }
  const std::string& ErrorMessage() const { return m_errorMessage; }
  const std::any& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(int serialId, std::string uiFormAssetName, std::string uiGroupName, bool pauseCoveredUiForm,
           std::string errorMessage, std::any userData) {
    m_serialId = serialId;
    m_uiFormAssetName = std::move(uiFormAssetName);
    m_uiGroupName = std::move(uiGroupName);
    m_pauseCoveredUiForm = pauseCoveredUiForm;
    m_errorMessage = std::move(errorMessage);
    m_userData = std::move(userData);
  }
  int m_serialId = 0;
  std::string m_uiFormAssetName;
  std::string m_uiGroupName;
  bool m_pauseCoveredUiForm = false;
  std::string m_errorMessage;
  std::any m_userData;
};

// A form was closed. UiGroup is the group it was open in (the form manager owns it).
class CloseUiFormCompleteEventArgs final : public EventArgs<CloseUiFormCompleteEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.CloseUiFormCompleteEventArgs");

  int SerialId() const { return m_serialId; }
  const std::string& UiFormAssetName() const { return m_uiFormAssetName; }
  appfw::UiGroup* UiGroup() const { return m_uiGroup; }
  const std::any& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(int serialId, std::string uiFormAssetName, appfw::UiGroup* uiGroup, std::any userData) {
    m_serialId = serialId;
    m_uiFormAssetName = std::move(uiFormAssetName);
    m_uiGroup = uiGroup;
    m_userData = std::move(userData);
  }
  int m_serialId = 0;
  std::string m_uiFormAssetName;
  appfw::UiGroup* m_uiGroup = nullptr;
  std::any m_userData;
};

}  // namespace appfw
