#pragma once

// A stand-in of the native service for the desktop: it answers the service class and its four
// static methods in C++, so the game runs without a JVM. Advertisements answer on a later pump
// with the same "#"-separated result message the real service sends, as scripted per placement
// or per ads type; vibration is a log line; the device id is a random id kept in the engine's
// preferences. Main thread only (like the calls it answers).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JavaBridge.h"
#include "platform/Platform.h"

namespace Brindle {

class DesktopJavaBridge : public JavaBridge {
 public:
  // How the stand-in answers a showAd call.
  enum class AdAnswer {
    Succeed,  // status 1 (watched)
    Fail,     // status 2 (could not be shown)
    Close,    // status 15 (closed; no callback runs)
    Never,    // no answer at all
    Error,    // the showAd call itself fails, as a missing method would
  };
  struct AdScript {
    AdAnswer answer = AdAnswer::Succeed;
    int delayFrames = 0;  // extra pumps before the answer; 0 answers on the next pump
  };
  // One showAd call as the stand-in received it.
  struct ShownAd {
    std::int32_t type = 0;
    std::string placementId;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };

  // Preference key of the stand-in's device id.
  static constexpr std::string_view DeviceIdKey = "DesktopService.DeviceId";

  DesktopJavaBridge() = default;

  std::shared_ptr<JavaObject> NewObject(std::string_view className) override;
  void CallStatic(std::string_view className, std::string_view method, const JavaArgs& args) override;
  std::string CallStaticString(std::string_view className, std::string_view method,
                               const JavaArgs& args) override;

  // Scripts: a placement's script wins over its type's, which wins over the default (succeed on
  // the next pump).
  void ScriptType(AdsType type, AdScript script) { m_typeScripts[static_cast<std::int32_t>(type)] = script; }
  void ScriptPlacement(std::string_view placementId, AdScript script) {
    m_placementScripts.insert_or_assign(std::string(placementId), script);
  }
  void SetDefaultScript(AdScript script) { m_defaultScript = script; }
  // When false, the service class is missing: NewObject and every call fail.
  void SetServiceAvailable(bool available) { m_serviceAvailable = available; }

  // What reached the stand-in, oldest first.
  const std::vector<ShownAd>& ShownAds() const { return m_shownAds; }
  const std::vector<std::int32_t>& ClosedAds() const { return m_closedAds; }
  const std::vector<std::int32_t>& Vibrations() const { return m_vibrations; }
  // Answers scheduled and not yet posted.
  std::size_t PendingAnswers() const { return m_pending.size(); }

 protected:
  void OnPump() override;

 private:
  struct PendingAnswer {
    std::string message;
    int framesLeft = 0;
  };

  AdScript ScriptFor(std::int32_t type, const std::string& placementId) const;
  void CheckClass(std::string_view className) const;
  static std::string DeviceId();

  std::map<std::int32_t, AdScript> m_typeScripts;
  std::map<std::string, AdScript, std::less<>> m_placementScripts;
  AdScript m_defaultScript;
  bool m_serviceAvailable = true;
  std::vector<PendingAnswer> m_pending;
  std::vector<ShownAd> m_shownAds;
  std::vector<std::int32_t> m_closedAds;
  std::vector<std::int32_t> m_vibrations;
};

}  // namespace Brindle
