#pragma once

// The form manager's events, fired queued on the event bus with the UIComponent as sender. The
// argument objects come from the reference pool; handlers must not keep them past delivery.

#include <any>
#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/GameEventArgs.h"
#include "appfw/ui/UIForm.h"
#include "engine/scene/Handle.h"

namespace appfw {

class UIGroup;

// A form was opened: placed from its template (Duration: seconds from the request) or reused
// from the pool (Duration 0).
class OpenUIFormSuccessEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.OpenUIFormSuccessEventArgs");
  int Id() const override { return EventId; }

  // The opened form; null if its instance has been destroyed since.
  appfw::UIForm* UIForm() const { return m_uiForm.Get(); }
  float Duration() const { return m_duration; }
  const std::any& UserData() const { return m_userData; }

  static OpenUIFormSuccessEventArgs* Create(appfw::UIForm* uiForm, float duration, std::any userData) {
    auto* args = ReferencePool::Acquire<OpenUIFormSuccessEventArgs>();
    args->m_uiForm = uiForm;
    args->m_duration = duration;
    args->m_userData = std::move(userData);
    return args;
  }
  void Clear() override {
    m_uiForm = {};
    m_duration = 0.0f;
    m_userData.reset();
  }

 private:
  engine::Handle<appfw::UIForm> m_uiForm;
  float m_duration = 0.0f;
  std::any m_userData;
};

// A form could not be opened (missing template, no form logic on its root, unknown group, ...).
class OpenUIFormFailureEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.OpenUIFormFailureEventArgs");
  int Id() const override { return EventId; }

  int SerialId() const { return m_serialId; }
  const std::string& UIFormAssetName() const { return m_uiFormAssetName; }
  const std::string& UIGroupName() const { return m_uiGroupName; }
  bool PauseCoveredUIForm() const { return m_pauseCoveredUIForm; }
  const std::string& ErrorMessage() const { return m_errorMessage; }
  const std::any& UserData() const { return m_userData; }

  static OpenUIFormFailureEventArgs* Create(int serialId, std::string uiFormAssetName,
                                            std::string uiGroupName, bool pauseCoveredUIForm,
                                            std::string errorMessage, std::any userData) {
    auto* args = ReferencePool::Acquire<OpenUIFormFailureEventArgs>();
    args->m_serialId = serialId;
    args->m_uiFormAssetName = std::move(uiFormAssetName);
    args->m_uiGroupName = std::move(uiGroupName);
    args->m_pauseCoveredUIForm = pauseCoveredUIForm;
    args->m_errorMessage = std::move(errorMessage);
    args->m_userData = std::move(userData);
    return args;
  }
  void Clear() override {
    m_serialId = 0;
    m_uiFormAssetName.clear();
    m_uiGroupName.clear();
    m_pauseCoveredUIForm = false;
    m_errorMessage.clear();
    m_userData.reset();
  }

 private:
  int m_serialId = 0;
  std::string m_uiFormAssetName;
  std::string m_uiGroupName;
  bool m_pauseCoveredUIForm = false;
  std::string m_errorMessage;
  std::any m_userData;
};

// A form was closed. UIGroup is the group it was open in (the form manager owns it).
class CloseUIFormCompleteEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.CloseUIFormCompleteEventArgs");
  int Id() const override { return EventId; }

  int SerialId() const { return m_serialId; }
  const std::string& UIFormAssetName() const { return m_uiFormAssetName; }
  appfw::UIGroup* UIGroup() const { return m_uiGroup; }
  const std::any& UserData() const { return m_userData; }

  static CloseUIFormCompleteEventArgs* Create(int serialId, std::string uiFormAssetName,
                                              appfw::UIGroup* uiGroup, std::any userData) {
    auto* args = ReferencePool::Acquire<CloseUIFormCompleteEventArgs>();
    args->m_serialId = serialId;
    args->m_uiFormAssetName = std::move(uiFormAssetName);
    args->m_uiGroup = uiGroup;
    args->m_userData = std::move(userData);
    return args;
  }
  void Clear() override {
    m_serialId = 0;
    m_uiFormAssetName.clear();
    m_uiGroup = nullptr;
    m_userData.reset();
  }

 private:
  int m_serialId = 0;
  std::string m_uiFormAssetName;
  appfw::UIGroup* m_uiGroup = nullptr;
  std::any m_userData;
};

}  // namespace appfw
