#pragma once

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// Fired (queued) when a sound has started on an agent of its group.
class PlaySoundSuccessEventArgs final : public EventArgs<PlaySoundSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.PlaySoundSuccessEventArgs");

  // The id PlaySound returned.
  int SerialId() const { return m_serialId; }
  const std::string& SoundAssetName() const { return m_soundAssetName; }
  // Seconds from the request to the start (0 when the clip was already loaded).
  float Duration() const { return m_duration; }
  // What the caller handed to PlaySound.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(int serialId, std::string soundAssetName, float duration, appfw::UserData userData) {
    m_serialId = serialId;
    m_soundAssetName = std::move(soundAssetName);
    m_duration = duration;
    m_userData = std::move(userData);
  }
  int m_serialId = 0;
  std::string m_soundAssetName;
  float m_duration = 0.0f;
  appfw::UserData m_userData;
};

}  // namespace appfw
