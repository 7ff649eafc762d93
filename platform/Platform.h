#pragma once

// The single gateway from the game to the phone's native advertising, vibration and device-id
// service, reached through a Java bridge (platform/JavaBridge.h). The game reaches it through
// GameEntry::SDK().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "appfw/base/FrameworkComponent.h"
#include "platform/JavaBridge.h"

namespace Brindle {

// Kinds of advertisement; the value is what the native side receives.
enum class AdsType : std::int32_t {
  AT_Banner_Top = 1,
  AT_Banner_Bottom = 2,
  AT_Interstitial = 3,
  AT_RewardVideo = 4,
  AT_Native = 5,
  AT_FullScreenVideo = 6,
  AT_SplashAd = 7,
  AT_NativeBanner = 8,
};

// The status field of a result message. Only CALL_SUCCESS and CALL_FALIED have an effect.
enum class CallBackStatus : std::int32_t {
  CALL_SUCCESS = 1,
  CALL_FALIED = 2,
  CALL_SURE = 3,
  CALL_CANCEL = 4,
  CALL_GO = 5,
  CALL_LOADFALIED = 6,
  CALL_ERROR = 7,
  CALL_AD_SHOW = 8,
  CALL_AD_CLICK = 9,
  CALL_AD_LOADED = 10,
  CALL_START = 11,
  CALL_UPDATE = 12,
  CALL_INVALID = 13,
  CALL_SKIPPED = 14,
  CALL_CLOSE = 15,
};

// The enumerator's name ("AT_RewardVideo"); the decimal value for a value without a name.
std::string AdsTypeName(AdsType type);

class Platform : public appfw::FrameworkComponent {
 public:
  using Callback = std::function<void()>;

  // The Java class of the native service, and the receiver and operation its result messages
  // are addressed to.
  static constexpr std::string_view ServiceClass = "com.pivo.service.JniService";
  static constexpr std::string_view ReceiverName = "Platform";
  static constexpr std::string_view ResultOperation = "OnVideoAdReward";

  // The bridge that components starting from now on use; null goes back to the default, a
  // desktop stand-in of the service (platform/DesktopJavaBridge.h). Main thread only.
  static void UseBridge(std::shared_ptr<JavaBridge> bridge);
  // The bridge chosen now (the default stand-in is made on first use).
  static std::shared_ptr<JavaBridge> Bridge();

  // Requests an advertisement for a placement; either callback may be empty. The callbacks run
  // when the result message arrives, or at once on refusal (a rewarded video on screen) or when
  // the native call fails. x and y are screen positions handed to the native side. A placement id
  // holding '#' (the result message's separator) is refused: logged, and `failAction` runs.
  void ShowAD(AdsType type, const std::string& cpPlaceId, Callback successAction, Callback failAction, int x,
              int y);
  // Entry point of result messages ("{type}#{status}#{placementId}#..."). A malformed message is
  // logged as an error and changes nothing.
  void OnVideoAdReward(const std::string& messgame);
  // Asks the native side to close the advertisement of a type. A failed call is logged.
  void CloseAd(AdsType type);
  // Vibrates for `time` milliseconds unless the 0.2 s cool-down runs or vibration is switched off
  // ("unable_vibrate"); `isBattle` has no effect.
  void Vibrate(int time, bool isBattle);
  // The device id from the native side; "" when the call fails (logged).
  std::string GetDeviceId();

  // Lifecycle (see engine/scene/SceneObject.h): the start creates the service object and
  // registers for result messages; every frame pumps the bridge's messages.
  void OnStarted() override;
  void Tick() override;
  void OnDestroyed() override;

  // The bridge this component uses (chosen at its start); null before.
  JavaBridge* UsedBridge() const { return m_bridge.get(); }

  int VersionType = 1;

 private:
  // Calls a static method of the service object's class; throws JavaBridgeError when the
  // object was never created.
  void CallService(std::string_view method, const JavaArgs& args);
  std::string CallServiceString(std::string_view method, const JavaArgs& args);

  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  std::shared_ptr<JavaObject> ajo;
  std::map<std::string, Callback> callBacks;
  std::map<std::string, std::string> abKeyValues;
  bool adReady = false;
  bool isIphoneX = false;
  // NOLINTEND(readability-identifier-naming)

 public:
  // A rewarded video is on screen: new advertisements are refused.
  bool mIsShowingAd = false;

 private:
  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  bool isVibrateCD = false;
  // NOLINTEND(readability-identifier-naming)

  std::shared_ptr<JavaBridge> m_bridge;
  inline static std::shared_ptr<JavaBridge> s_bridge;
};

// The device's default vibration, outside the native service. `ms` has no effect.
class NativeUtil {
 public:
  static void Vibrate(int ms);
  // Where the default vibration goes (the window's pulse on the desktop); null restores the
  // default, a log line.
  static void SetVibrationHandler(std::function<void()> handler);
};

}  // namespace Brindle
