#pragma once

#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

enum class PlaySoundErrorCode {
  Unknown = 0,
  SoundGroupNotExist,       // no group of that name
  SoundGroupHasNoAgent,     // the group has no agents at all
  LoadAssetFailure,         // the asset is missing or could not be read
  IgnoredDueToLowPriority,  // every agent holds a sound it may not replace
  SetSoundAssetFailure,     // the clip could not be decoded or started
};

// Fired (queued) when a sound could not be played; nothing of it keeps playing or loading.
class PlaySoundFailureEventArgs final : public EventArgs<PlaySoundFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.PlaySoundFailureEventArgs");

  // The id PlaySound returned.
  int SerialId() const { return m_serialId; }
  const std::string& SoundAssetName() const { return m_soundAssetName; }
  const std::string& SoundGroupName() const { return m_soundGroupName; }
  PlaySoundErrorCode ErrorCode() const { return m_errorCode; }
  // What went wrong, naming the asset.
  const std::string& ErrorMessage() const { return m_errorMessage; }
  // What the caller handed to PlaySound.
  const appfw::UserData& UserData() const { return m_userData; }

 private:
  friend EventArgs;
  void Set(int serialId, std::string soundAssetName, std::string soundGroupName, PlaySoundErrorCode errorCode,
           std::string errorMessage, appfw::UserData userData) {
    m_serialId = serialId;
    m_soundAssetName = std::move(soundAssetName);
    m_soundGroupName = std::move(soundGroupName);
    m_errorCode = errorCode;
    m_errorMessage = std::move(errorMessage);
    m_userData = std::move(userData);
  }
  int m_serialId = 0;
  std::string m_soundAssetName;
  std::string m_soundGroupName;
  PlaySoundErrorCode m_errorCode = PlaySoundErrorCode::Unknown;
  std::string m_errorMessage;
  appfw::UserData m_userData;
};

}  // namespace appfw
