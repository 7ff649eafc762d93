#pragma once

// A stand-in of the native service for the desktop: it answers the service class and its four
// static methods in C++, so the game runs without a JVM. Advertisements answer on a later pump
// with the same "#"-separated result message the real service sends, as scripted per placement
// or per ads type; vibration is a log line; the device id is a random id kept in the engine's
// preferences. Main thread only (like the calls it answers).
//
// A script may ask for the advertisement to be shown as the player would meet it: a full-screen
// kind (interstitial, rewarded or full-screen video, splash) then holds the game (time scale 0,
// every playing sound paused) and shows a placeholder with a countdown over every form until
// its answer is due; the hold is released, restoring the time scale and exactly the sounds it
// paused, before the answer is delivered. The placeholder's close button answers at once with a
// failure. A banner kind shows a thin strip at its edge until it is closed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/GameHold.h"
#include "platform/DesktopAdScreen.h"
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
    // Seconds of unscaled time from the call before the answer (on the first pump after them).
    float delaySeconds = 0.0f;
    // Shown on screen while it waits (full-screen kinds hold the game), as described above.
    bool presented = false;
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

  DesktopJavaBridge();
  ~DesktopJavaBridge() override;

  // The stand-in a player runs on the desktop: every advertisement presented, full-screen ones
  // answering after `seconds` of unscaled time with success (or failure when `succeed` is false).
  static std::shared_ptr<DesktopJavaBridge> PresentingStandIn(float seconds, bool succeed);
  // Whether ads of this type take the whole screen (and hold the game when presented).
  static bool IsFullScreen(std::int32_t type);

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
  // The game is held by a presented full-screen advertisement.
  bool HoldsGame() const { return m_hold.Held(); }
  // What is on screen now.
  const DesktopAdScreen& Screen() const { return *m_screen; }
  // As a press of the placeholder's close button (the next pump answers with a failure).
  void PressClose() { m_closePressed = true; }

 protected:
  void OnPump() override;

 private:
  struct PendingAnswer {
    std::int32_t type = 0;
    std::string placementId;
    std::string message;
    int framesLeft = 0;
    double dueAt = 0.0;  // unscaled seconds since the clock's start
    bool presented = false;
  };

  // The first presented full-screen answer still waiting, or null.
  PendingAnswer* Presenting();
  // Shows, keeps or removes the placeholder and the hold for what waits now.
  void UpdatePresentation();

  AdScript ScriptFor(std::int32_t type, const std::string& placementId) const;
  void CheckClass(std::string_view className) const;
  static std::string DeviceId();

  std::map<std::int32_t, AdScript> m_typeScripts;
  std::map<std::string, AdScript, std::less<>> m_placementScripts;
  AdScript m_defaultScript;
  bool m_serviceAvailable = true;
  bool m_closePressed = false;
  std::vector<PendingAnswer> m_pending;
  std::unique_ptr<DesktopAdScreen> m_screen;
  appfw::GameHold m_hold;
  std::vector<ShownAd> m_shownAds;
  std::vector<std::int32_t> m_closedAds;
  std::vector<std::int32_t> m_vibrations;
};

}  // namespace Brindle
