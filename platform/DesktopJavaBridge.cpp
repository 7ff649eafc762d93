/*
 * Answers the game's Java calls on the desktop from scripts instead of a real service. A showAd
 * call looks up its script, records the call and, if an answer or a full-screen placeholder is
 * due, queues an entry in m_pending. OnPump later moves the entries whose frames and time have run
 * out from that queue to the message receiver. The queue also decides what is on screen:
 * UpdatePresentation shows its first presented entry and holds the game, or hides the placeholder
 * and releases the hold, so it has to run after the queue changes.
 */
#include "platform/DesktopJavaBridge.h"

#include <cmath>
#include <random>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"

namespace Brindle {

namespace {

// The Java signature of a call with these arguments, for messages: "(ILjava/lang/String;II)V".
std::string Signature(const JavaArgs& args, std::string_view result) {
  std::string signature = "(";
  for (const JavaArg& arg : args)
    signature += std::holds_alternative<std::int32_t>(arg) ? "I" : "Ljava/lang/String;";
  signature += ")";
  signature += result;
  return signature;
}

// Compares the arguments with a parameter list in which true stands for a string and false for an
// integer: {false, true, false, false} accepts an int, a string and two ints. The count is checked
// first, so the indexing below stays in range.
bool Matches(const JavaArgs& args, std::initializer_list<bool> isText) {
  if (args.size() != isText.size()) return false;
  std::size_t i = 0;
  for (const bool text : isText) {
    if (std::holds_alternative<std::string>(args[i++]) != text) return false;
  }
  return true;
}

// Being noreturn, it can end CallStaticString without a return value there.
[[noreturn]] void NoSuchMethod(std::string_view method, const JavaArgs& args, std::string_view result) {
  throw JavaBridgeError("no static method " + std::string(method) + Signature(args, result) + " in class " +
                        std::string(Platform::ServiceClass));
}

// The default also serves AT_FullScreenVideo, the one type IsFullScreen accepts that has no case
// here.
std::string FullScreenCaption(std::int32_t type) {
  switch (static_cast<AdsType>(type)) {
    case AdsType::AT_RewardVideo:
      return "激励视频";
    case AdsType::AT_Interstitial:
      return "插屏广告";
    case AdsType::AT_SplashAd:
      return "开屏广告";
    default:
      return "全屏视频";
  }
}

bool IsBanner(std::int32_t type) {
  return type == static_cast<std::int32_t>(AdsType::AT_Banner_Top) ||
         type == static_cast<std::int32_t>(AdsType::AT_Banner_Bottom) ||
         type == static_cast<std::int32_t>(AdsType::AT_NativeBanner);
}

// Joins the fields with '#': type 3, status 1, placement "p" and note "watched" give
// "3#1#p#adUnitId#0#desktop watched".
std::string ResultMessage(std::int32_t type, int status, const std::string& placementId,
                          const std::string& note) {
  return std::to_string(type) + "#" + std::to_string(status) + "#" + placementId + "#adUnitId#0#desktop " +
         note;
}

}  // namespace

DesktopJavaBridge::DesktopJavaBridge() : m_screen(std::make_unique<DesktopAdScreen>()) {}

DesktopJavaBridge::~DesktopJavaBridge() {
  // A stand-in dropped while it presents must not leave the game stopped and silent.
  m_hold.Release();
}

std::shared_ptr<DesktopJavaBridge> DesktopJavaBridge::PresentingStandIn(float seconds, bool succeed) {
  auto bridge = std::make_shared<DesktopJavaBridge>();
  // Negative and NaN seconds both fail the comparison and become 0.
  bridge->SetDefaultScript(
      AdScript{succeed ? AdAnswer::Succeed : AdAnswer::Fail, 0, seconds > 0.0f ? seconds : 0.0f, true});
  return bridge;
}

bool DesktopJavaBridge::IsFullScreen(std::int32_t type) {
  switch (static_cast<AdsType>(type)) {
    case AdsType::AT_Interstitial:
    case AdsType::AT_RewardVideo:
    case AdsType::AT_FullScreenVideo:
    case AdsType::AT_SplashAd:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<JavaObject> DesktopJavaBridge::NewObject(std::string_view className) {
  CheckClass(className);
  return std::make_shared<JavaObject>(std::string(className));
}

// Switching the service off makes even the right class name count as not found, so object creation
// and both kinds of static call fail the same way.
void DesktopJavaBridge::CheckClass(std::string_view className) const {
  if (!m_serviceAvailable || className != Platform::ServiceClass) {
    throw JavaBridgeError("Java class '" + std::string(className) + "' not found");
  }
}

// A method is chosen by name and argument types together, as Java does with overloads; a known
// name with the wrong arguments ends in NoSuchMethod.
void DesktopJavaBridge::CallStatic(std::string_view className, std::string_view method,
                                   const JavaArgs& args) {
  CheckClass(className);
  if (method == "showAd" && Matches(args, {false, true, false, false})) {
    ShownAd shown{std::get<std::int32_t>(args[0]), std::get<std::string>(args[1]),
                  std::get<std::int32_t>(args[2]), std::get<std::int32_t>(args[3])};
    const AdScript script = ScriptFor(shown.type, shown.placementId);
    // Thrown before anything is recorded or queued, so a scripted error leaves no trace in
    // m_shownAds.
    if (script.answer == AdAnswer::Error) {
      throw JavaBridgeError("showAd: the desktop service was scripted to fail for placement '" +
                            shown.placementId + "'");
    }
    int status = 0;
    std::string note;
    switch (script.answer) {
      case AdAnswer::Succeed:
        status = 1;
        note = "watched";
        break;
      case AdAnswer::Fail:
        status = 2;
        note = "not available";
        break;
      case AdAnswer::Close:
        status = 15;
        note = "closed";
        break;
      // Status stays 0, which becomes an empty message below; OnPump does not deliver an entry
      // while its message is empty.
      case AdAnswer::Never:
      case AdAnswer::Error:
        break;
    }
    const bool fullScreen = script.presented && IsFullScreen(shown.type);
    // A presented full-screen advertisement that never answers by itself still ends with its
    // close button, so it waits on screen instead of being dropped.
    if (status != 0 || fullScreen) {
      // An infinite, NaN or negative delay counts as 0; otherwise the due time could be one that
      // is never reached.
      const double delay =
          std::isfinite(script.delaySeconds) && script.delaySeconds > 0.0f ? script.delaySeconds : 0.0;
      m_pending.push_back(PendingAnswer{
          shown.type, shown.placementId,
          status != 0 ? ResultMessage(shown.type, status, shown.placementId, note) : std::string(),
          script.delayFrames < 0 ? 0 : script.delayFrames, engine::Time::UnscaledTimeSinceStart() + delay,
          fullScreen});
    }
    // Independent of the queue: a banner scripted never to answer is still shown. Only
    // AT_Banner_Top goes to the top edge, the other banner types to the bottom.
    if (script.presented && IsBanner(shown.type)) {
      m_screen->ShowBanner(shown.type == static_cast<std::int32_t>(AdsType::AT_Banner_Top));
    }
    // Moved last, because the lines above still read its type and placement.
    m_shownAds.push_back(std::move(shown));
    // Run here rather than left to the next pump, so the placeholder and the hold begin within the
    // call itself.
    UpdatePresentation();
    return;
  }
  if (method == "closeAd" && Matches(args, {false})) {
    const std::int32_t type = std::get<std::int32_t>(args[0]);
    // Only banners are taken down here. A full-screen placeholder stays until its queue entry is
    // delivered, and the call is merely recorded.
    if (IsBanner(type)) m_screen->HideBanner();
    m_closedAds.push_back(type);
    return;
  }
  if (method == "vibrate" && Matches(args, {false})) {
    const std::int32_t ms = std::get<std::int32_t>(args[0]);
    m_vibrations.push_back(ms);
    engine::Log::Info("vibrate " + std::to_string(ms) + " ms");
    return;
  }
  NoSuchMethod(method, args, "V");
}

std::string DesktopJavaBridge::CallStaticString(std::string_view className, std::string_view method,
                                                const JavaArgs& args) {
  CheckClass(className);
  if (method == "GetDeviceIdAS" && args.empty()) return DeviceId();
  NoSuchMethod(method, args, "Ljava/lang/String;");
}

// The most specific script wins: placement first, then type, then the default.
DesktopJavaBridge::AdScript DesktopJavaBridge::ScriptFor(std::int32_t type,
                                                         const std::string& placementId) const {
  if (const auto found = m_placementScripts.find(placementId); found != m_placementScripts.end()) {
    return found->second;
  }
  if (const auto found = m_typeScripts.find(type); found != m_typeScripts.end()) return found->second;
  return m_defaultScript;
}

void DesktopJavaBridge::OnPump() {
  // Most frames nothing waits and nothing is on screen: a pump then costs next to nothing.
  if (m_pending.empty() && !m_hold.Held()) {
    // A press made while nothing is shown is dropped, or it would close the next advertisement at
    // once.
    m_closePressed = false;
    return;
  }
  if (m_closePressed || m_screen->TakeCloseRequest()) {
    m_closePressed = false;
    // Closed before the end: the player gets nothing, as a video skipped on the phone.
    if (PendingAnswer* shown = Presenting()) {
      // Replaces whatever answer was scripted, even a success, with status 2. Zero frames and a
      // due time of 0 then make the entry pass the test in the loop below during this same pump.
      shown->message = ResultMessage(shown->type, 2, shown->placementId, "closed by the player");
      shown->framesLeft = 0;
      shown->dueAt = 0.0;
    }
  }
  // Answers posted now are delivered by this same pump, so a delay of 0 answers on the pump after
  // the call.
  const double now = engine::Time::UnscaledTimeSinceStart();
  // Splitting into two lists keeps the order of the calls both for the answers sent and for those
  // still waiting.
  std::vector<PendingAnswer> due;
  std::vector<PendingAnswer> waiting;
  for (PendingAnswer& answer : m_pending) {
    // Both the frame count and the time must have run out. The count is tested before it is
    // lowered, so a delay of 2 frames goes 2 to 1, then 1 to 0, and is delivered on the third
    // pump.
    if (answer.framesLeft <= 0 && now >= answer.dueAt && !answer.message.empty()) {
      due.push_back(std::move(answer));
    } else {
      if (answer.framesLeft > 0) --answer.framesLeft;
      waiting.push_back(std::move(answer));
    }
  }
  m_pending = std::move(waiting);
  // The hold ends before the answers are delivered: a revive's countdown runs on game time.
  UpdatePresentation();
  for (const PendingAnswer& answer : due)
    Post(Platform::ReceiverName, Platform::ResultOperation, answer.message);
}

// The earliest call wins, so a second full-screen advertisement waits behind the first. The
// pointer leads into m_pending and is valid only until that vector changes.
DesktopJavaBridge::PendingAnswer* DesktopJavaBridge::Presenting() {
  for (PendingAnswer& answer : m_pending) {
    if (answer.presented) return &answer;
  }
  return nullptr;
}

void DesktopJavaBridge::UpdatePresentation() {
  const PendingAnswer* shown = Presenting();
  if (shown == nullptr) {
    m_screen->HideFullScreen();
    m_hold.Release();
    return;
  }
  m_hold.Hold();
  // The time left is measured on the unscaled clock, like the due time, so it runs on while the
  // game is held. An entry that waits for its close button goes below zero here and is shown as 0.
  m_screen->ShowFullScreen(FullScreenCaption(shown->type),
                           static_cast<float>(shown->dueAt - engine::Time::UnscaledTimeSinceStart()));
}

// Returns the stored id, or makes one on the first call, when the preference is empty.
std::string DesktopJavaBridge::DeviceId() {
  std::string id = engine::Preferences::GetString(DeviceIdKey);
  if (!id.empty()) return id;
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  constexpr const char* Hex = "0123456789abcdef";
  id.reserve(32);
  // 32 digits with 16 values each give 128 random bits, enough that two installations practically
  // never share an id.
  for (int i = 0; i < 32; ++i) id += Hex[digit(source)];
  engine::Preferences::SetString(DeviceIdKey, id);
  // Saved at once: an id that changes with every run is no device id.
  engine::Preferences::Save();
  return id;
}

}  // namespace Brindle
