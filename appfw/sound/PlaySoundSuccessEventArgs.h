#pragma once

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/GameEventArgs.h"

namespace appfw {

// Fired (queued) when a sound has started on an agent of its group.
class PlaySoundSuccessEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.PlaySoundSuccessEventArgs");

  int Id() const override { return EventId; }
  void Clear() override {
    m_serialId = 0;
    m_soundAssetName.clear();
    m_duration = 0.0f;
    m_userData.reset();
  }

  // The id PlaySound returned.
  int SerialId() const { return m_serialId; }
  const std::string& SoundAssetName() const { return m_soundAssetName; }
  // Seconds from the request to the start (0 when the clip was already loaded).
  float Duration() const { return m_duration; }
  // What the caller handed to PlaySound.
  const appfw::UserData& UserData() const { return m_userData; }

  // An instance from the reference pool; the event bus owns it once fired.
  static PlaySoundSuccessEventArgs* Create(int serialId, std::string soundAssetName, float duration,
                                           appfw::UserData userData) {
    auto* args = ReferencePool::Acquire<PlaySoundSuccessEventArgs>();
    args->m_serialId = serialId;
    args->m_soundAssetName = std::move(soundAssetName);
    args->m_duration = duration;
    args->m_userData = std::move(userData);
    return args;
  }

 private:
  int m_serialId = 0;
  std::string m_soundAssetName;
  float m_duration = 0.0f;
  appfw::UserData m_userData;
};

}  // namespace appfw
