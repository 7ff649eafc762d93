/*
 * Turns advertising, vibration and device-id requests into static calls on a Java service, and the
 * service's text answers back into callbacks. ShowAD stores the callbacks under keys made of
 * outcome and placement id; Tick pumps the bridge, which hands a result message to
 * OnVideoAdReward, and that rebuilds the key and runs the matching callback. OnStarted has to come
 * first, since it picks the bridge and creates the service object. Without them the service calls
 * throw, and each public method turns the exception into its own kind of failure.
 */
#include "platform/Platform.h"

#include <charconv>
#include <exception>
#include <utility>
#include <vector>

#include "appfw/base/FrameworkLog.h"
#include "appfw/base/Timer.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "framework/GlobalSettings.h"
#include "platform/DesktopJavaBridge.h"

namespace Brindle {

namespace {

constexpr float VibrateCoolDownSeconds = 0.2f;

// A decimal 32-bit integer filling the whole field (surrounding blanks and a leading '+' allowed).
bool ParseInt(std::string_view field, std::int32_t& value) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() &&
         (field.back() == ' ' || field.back() == '\t' || field.back() == '\r' || field.back() == '\n')) {
    field.remove_suffix(1);
  }
  // std::from_chars accepts a minus sign but no plus sign, so the plus has to go first.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  // Both tests are needed: "2x" parses as 2 without an error but stops before the end, while a
  // number too large for 32 bits sets the error.
  return error == std::errc() && stop == end;
}

// Empty fields are kept, so "4#1#" gives three fields, the last one empty. The views point into
// the text passed in, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t hash = text.find('#', start);
    if (hash == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, hash - start));
    start = hash + 1;
  }
}

// A function-local static is built on first use, so a handler can be set even during static
// initialization elsewhere.
std::function<void()>& VibrationHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

std::string AdsTypeName(AdsType type) {
  switch (type) {
    case AdsType::AT_Banner_Top:
      return "AT_Banner_Top";
    case AdsType::AT_Banner_Bottom:
      return "AT_Banner_Bottom";
    case AdsType::AT_Interstitial:
      return "AT_Interstitial";
    case AdsType::AT_RewardVideo:
      return "AT_RewardVideo";
    case AdsType::AT_Native:
      return "AT_Native";
    case AdsType::AT_FullScreenVideo:
      return "AT_FullScreenVideo";
    case AdsType::AT_SplashAd:
      return "AT_SplashAd";
    case AdsType::AT_NativeBanner:
      return "AT_NativeBanner";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

void Platform::UseBridge(std::shared_ptr<JavaBridge> bridge) {
  s_bridge = std::move(bridge);
}

std::shared_ptr<JavaBridge> Platform::Bridge() {
  if (!s_bridge) s_bridge = std::make_shared<DesktopJavaBridge>();
  return s_bridge;
}

void Platform::OnStarted() {
  callBacks.clear();
  abKeyValues.clear();
  adReady = false;
  // Held for the component's lifetime, so a later UseBridge cannot split its calls and its
  // receiver between two bridges.
  m_bridge = Bridge();
  try {
    ajo = m_bridge->NewObject(ServiceClass);
  } catch (const std::exception& error) {
    // Every later call then fails into its own failure path (a failure result, a dropped
    // vibration, an empty device id); the game plays on without the service.
    engine::Log::Error("Platform: the native service '" + std::string(ServiceClass) +
                       "' could not be created: " + error.what());
  }
  // The handler captures a raw this, which is why OnDestroyed has to unregister it.
  m_bridge->RegisterReceiver(ReceiverName, ResultOperation,
                             [this](const std::string& message) { OnVideoAdReward(message); });
}

void Platform::Tick() {
  if (m_bridge) m_bridge->Pump();
}

void Platform::OnDestroyed() {
  // Must precede the reset: the bridge may live on in s_bridge and would otherwise keep a handler
  // pointing at a destroyed component.
  if (m_bridge) m_bridge->UnregisterReceiver(ReceiverName);
  ajo.reset();
  m_bridge.reset();
  FrameworkComponent::OnDestroyed();
}

void Platform::CallService(std::string_view method, const JavaArgs& args) {
  if (!m_bridge || !ajo) {
    throw JavaBridgeError("the native service object '" + std::string(ServiceClass) + "' does not exist");
  }
  m_bridge->CallStatic(ajo->ClassName(), method, args);
}

std::string Platform::CallServiceString(std::string_view method, const JavaArgs& args) {
  if (!m_bridge || !ajo) {
    throw JavaBridgeError("the native service object '" + std::string(ServiceClass) + "' does not exist");
  }
  return m_bridge->CallStaticString(ajo->ClassName(), method, args);
}

void Platform::ShowAD(AdsType type, const std::string& cpPlaceId, Callback successAction, Callback failAction,
                      int x, int y) {
  // Only a rewarded video raises this flag, but while it is up every type is refused. Returning
  // before anything is stored keeps the callbacks of the running video intact.
  if (mIsShowingAd) {
    engine::Log::Info("Ad is playing!");
    if (failAction) failAction();
    return;
  }
  // The result message separates its fields with '#': such an id could never be matched to its
  // callbacks, which would stay stored for good.
  if (cpPlaceId.find('#') != std::string::npos) {
    engine::Log::Error("ShowAD: refused the placement id '" + cpPlaceId +
                       "': it holds '#', which separates the fields of the result message");
    if (failAction) failAction();
    return;
  }
  if (type == AdsType::AT_RewardVideo) mIsShowingAd = true;

  const auto typeValue = static_cast<std::int32_t>(type);
  try {
    // Stored before the call, because the catch block below finds the fail callback through this
    // same table.
    if (successAction) callBacks.insert_or_assign("AD_success_" + cpPlaceId, std::move(successAction));
    if (failAction) callBacks.insert_or_assign("AD_fail_" + cpPlaceId, std::move(failAction));
    appfw::FrameworkLog::Warning("ShowAD Android=" + AdsTypeName(type));
    CallService("showAd", {typeValue, cpPlaceId, std::int32_t{x}, std::int32_t{y}});
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("video error:") + error.what());
    // A failed call takes the path of a real answer: for type 4 and placement "p1" the message
    // starts "4#2#p1#", which lowers the guard and runs "AD_fail_p1" before ShowAD returns. Fields
    // after the third are not read.
    OnVideoAdReward(std::to_string(typeValue) + "#" + std::to_string(2) + "#" + cpPlaceId + "#adUnitId#" +
                    std::to_string(0) + "#广告加载失败");
  }
}

void Platform::OnVideoAdReward(const std::string& messgame) {
  engine::Log::Info("onVideoAdReward:" + messgame);

  const std::vector<std::string_view> fields = SplitFields(messgame);
  std::int32_t adsType = 0;
  std::int32_t status = 0;
  if (fields.size() < 3 || !ParseInt(fields[0], adsType) || !ParseInt(fields[1], status)) {
    // Rejected before anything changes: the guard stays up and no callback runs.
    engine::Log::Error("onVideoAdReward: malformed result message '" + messgame +
                       "' (expected \"type#status#placementId...\" with integer type and status)");
    return;
  }
  const std::string placeId(fields[2]);

  // Lowered for every well-formed result, whatever its status, and before the callback runs, so
  // that the callback can itself request the next advertisement.
  mIsShowingAd = false;

  std::string key;
  if (status == static_cast<std::int32_t>(CallBackStatus::CALL_FALIED)) {
    engine::Log::Info("onVideoAdReward:广告播放失败");
    key = "AD_fail_" + placeId;
  } else if (status == static_cast<std::int32_t>(CallBackStatus::CALL_SUCCESS)) {
    engine::Log::Info("onVideoAdReward:广告播放成功");
    key = "AD_success_" + placeId;
  } else {
    // Other statuses leave the callbacks stored: after a 10 (loaded), a later 1 for the same
    // placement still finds its success callback.
    return;
  }

  const auto found = callBacks.find(key);
  if (found == callBacks.end()) return;
  // Taken out before it runs: the callback may show the next advertisement for the same
  // placement, and that registration must neither replace the running callback nor be removed.
  Callback callback = std::move(found->second);
  callBacks.erase(found);
  if (callback) callback();
}

void Platform::CloseAd(AdsType type) {
  appfw::FrameworkLog::Warning("CloseAd:" + AdsTypeName(type));
  try {
    CallService("closeAd", {static_cast<std::int32_t>(type)});
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("CloseAd: the native call failed: ") + error.what());
  }
}

void Platform::Vibrate(int time, bool /*isBattle*/) {
  // Calls during the cool-down are dropped, not queued: of calls at 0, 0.1 and 0.3 seconds, the
  // second is lost.
  if (isVibrateCD) return;
  isVibrateCD = true;
  // The delayed call outlives the component if need be; the handle tells it whether to act.
  const engine::Handle<Platform> self(this);
  const appfw::Timer::Id timer = appfw::Timer::Once(VibrateCoolDownSeconds, [self] {
    if (Platform* platform = self.Get()) platform->isVibrateCD = false;
  });
  if (timer == 0) {
    // No world runs delayed calls: a cool-down that never ends would silence vibration for good.
    engine::Log::Error("Platform: no world to time the vibration cool-down; it is skipped");
    isVibrateCD = false;
  }

  const std::shared_ptr<TovikFrameWork::GlobalSettings>& settings =
      TovikFrameWork::GlobalSettings::Instance();
  // Checked after the cool-down has started, so a switched-off vibration still uses it up. Missing
  // settings count as vibration allowed.
  if (settings && settings->Game().GetBool("unable_vibrate")) return;

  try {
    CallService("vibrate", {std::int32_t{time}});
  } catch (const std::exception&) {
    // A phone without vibration is not worth a line per contact.
  }
}

std::string Platform::GetDeviceId() {
  try {
    return CallServiceString("GetDeviceIdAS", {});
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("GetDeviceId: the native call failed: ") + error.what());
    return {};
  }
}

void NativeUtil::Vibrate(int /*ms*/) {
  // Neither the cool-down nor "unable_vibrate" is consulted on this path; a caller that wants them
  // has to check beforehand.
  if (const std::function<void()>& handler = VibrationHandler()) {
    handler();
    return;
  }
  engine::Log::Info("vibrate (device default)");
}

void NativeUtil::SetVibrationHandler(std::function<void()> handler) {
  VibrationHandler() = std::move(handler);
}

}  // namespace Brindle
