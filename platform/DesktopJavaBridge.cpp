#include "platform/DesktopJavaBridge.h"

#include <random>
#include <utility>

#include "engine/core/Log.h"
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

bool Matches(const JavaArgs& args, std::initializer_list<bool> isText) {
  if (args.size() != isText.size()) return false;
  std::size_t i = 0;
  for (const bool text : isText) {
    if (std::holds_alternative<std::string>(args[i++]) != text) return false;
  }
  return true;
}

[[noreturn]] void NoSuchMethod(std::string_view method, const JavaArgs& args, std::string_view result) {
  throw JavaBridgeError("no static method " + std::string(method) + Signature(args, result) + " in class " +
                        std::string(Platform::ServiceClass));
}

}  // namespace

std::shared_ptr<JavaObject> DesktopJavaBridge::NewObject(std::string_view className) {
  CheckClass(className);
  return std::make_shared<JavaObject>(std::string(className));
}

void DesktopJavaBridge::CheckClass(std::string_view className) const {
  if (!m_serviceAvailable || className != Platform::ServiceClass) {
    throw JavaBridgeError("Java class '" + std::string(className) + "' not found");
  }
}

void DesktopJavaBridge::CallStatic(std::string_view className, std::string_view method,
                                   const JavaArgs& args) {
  CheckClass(className);
  if (method == "showAd" && Matches(args, {false, true, false, false})) {
    ShownAd shown{std::get<std::int32_t>(args[0]), std::get<std::string>(args[1]),
                  std::get<std::int32_t>(args[2]), std::get<std::int32_t>(args[3])};
    const AdScript script = ScriptFor(shown.type, shown.placementId);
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
      case AdAnswer::Never:
      case AdAnswer::Error:
        break;
    }
    if (status != 0) {
      m_pending.push_back(PendingAnswer{std::to_string(shown.type) + "#" + std::to_string(status) + "#" +
                                            shown.placementId + "#adUnitId#0#desktop " + note,
                                        script.delayFrames < 0 ? 0 : script.delayFrames});
    }
    m_shownAds.push_back(std::move(shown));
    return;
  }
  if (method == "closeAd" && Matches(args, {false})) {
    m_closedAds.push_back(std::get<std::int32_t>(args[0]));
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

DesktopJavaBridge::AdScript DesktopJavaBridge::ScriptFor(std::int32_t type,
                                                         const std::string& placementId) const {
  if (const auto found = m_placementScripts.find(placementId); found != m_placementScripts.end()) {
    return found->second;
  }
  if (const auto found = m_typeScripts.find(type); found != m_typeScripts.end()) return found->second;
  return m_defaultScript;
}

void DesktopJavaBridge::OnPump() {
  // Answers posted now are delivered by this same pump, so a delay of 0 answers on the pump after
  // the call.
  std::vector<PendingAnswer> waiting;
  for (PendingAnswer& answer : m_pending) {
    if (answer.framesLeft <= 0) {
      Post(Platform::ReceiverName, Platform::ResultOperation, answer.message);
    } else {
      --answer.framesLeft;
      waiting.push_back(std::move(answer));
    }
  }
  m_pending = std::move(waiting);
}

std::string DesktopJavaBridge::DeviceId() {
  std::string id = engine::Preferences::GetString(DeviceIdKey);
  if (!id.empty()) return id;
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  constexpr const char* Hex = "0123456789abcdef";
  id.reserve(32);
  for (int i = 0; i < 32; ++i) id += Hex[digit(source)];
  engine::Preferences::SetString(DeviceIdKey, id);
  // Saved at once: an id that changes with every run is no device id.
  engine::Preferences::Save();
  return id;
}

}  // namespace Brindle
