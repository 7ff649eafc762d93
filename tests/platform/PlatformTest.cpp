/*
 * Runs Platform against the scripted desktop bridge and follows an advertisement request through
 * its whole life. ShowAD stores the callbacks under the placement, raises mIsShowingAd for a
 * rewarded video and calls the native side; a later frame delivers the queued answer to
 * OnVideoAdReward, which lowers the guard and runs the matching callback. Tests either let frames
 * carry a scripted answer or script Never and pass a result string in by hand. Vibration, the
 * device id and an unavailable service are covered too. Bridge, settings and data directory are
 * process-wide, so they are installed before a Platform starts and withdrawn after its world is
 * gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appfw/base/Timer.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace Brindle {
namespace {

using engine::LogLevel;
using TovikFrameWork::GlobalSettings;
using Answer = DesktopJavaBridge::AdAnswer;

constexpr float FrameSeconds = 0.05f;
constexpr const char* Revive = "SettleView-RewardVideo";

// A started Platform on an object of a fresh world, talking to a scripted desktop stand-in.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is switched before the cached preferences are dropped, so later reads come
    // from this test's own directory.
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Preferences::Discard();
    GlobalSettings::SetInstance(std::make_shared<GlobalSettings>());
    bridge = std::make_shared<DesktopJavaBridge>();
    // Installed before the component exists, because the component creates the native service
    // through it. The fixture keeps its own pointer to script answers and read back the calls.
    Platform::UseBridge(bridge);
    m_world = std::make_unique<engine::World>();
    platform = &m_world->CreateScene("Test").CreateObject("Entry").AddComponent<Platform>();
    Frames(1);  // starts it
  }
  void TearDown() override {
    // The world goes first, so the component still has its bridge and settings while it is
    // destroyed.
    m_world.reset();
    Platform::UseBridge(nullptr);
    GlobalSettings::SetInstance(nullptr);
    engine::Preferences::Discard();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frames(int count) { testsupport::RunFrames(*m_world, count, FrameSeconds); }
  // A callback that counts its runs.
  static Platform::Callback Count(int& runs) {
    // The counter is held by reference and has to be alive whenever the callback runs. A callback
    // still stored at the end of a test may outlast it, as long as no further result arrives.
    return [&runs] { ++runs; };
  }

  testsupport::TempDir m_data;
  std::unique_ptr<engine::World> m_world;
  std::shared_ptr<DesktopJavaBridge> bridge;
  Platform* platform = nullptr;
};

TEST_F(PlatformTest, RewardedVideoRunsSuccessCallbackOnTheFollowingFrameAndLowersTheGuard) {
  engine::LogCapture log;
  int succeeded = 0;
  int failed = 0;
  platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(succeeded), Count(failed), 0, 0);

  EXPECT_TRUE(platform->mIsShowingAd);
  ASSERT_EQ(bridge->ShownAds().size(), 1u);
  EXPECT_EQ(bridge->ShownAds()[0].type, 4);
  EXPECT_EQ(bridge->ShownAds()[0].placementId, Revive);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "ShowAD Android=AT_RewardVideo"));
  EXPECT_EQ(succeeded, 0) << "the answer comes with a later pump, not inside the call";

  Frames(1);
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(platform->mIsShowingAd);
  // A result starts with type, status and placement, split by '#': here 4, 1 for success, and the
  // id. Status 2 is a failure.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "onVideoAdReward:4#1#SettleView-RewardVideo#adUnitId#0#"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "onVideoAdReward:广告播放成功"));
}

TEST_F(PlatformTest, WhileARewardedVideoShowsEveryRequestIsRefusedWithItsFailureCallback) {
  bridge->ScriptType(AdsType::AT_RewardVideo, {Answer::Never, 0});
  platform->ShowAD(AdsType::AT_RewardVideo, Revive, nullptr, nullptr, 0, 0);

  struct Case {
    AdsType type;
    const char* placement;
  };
  for (const Case& c :
       {Case{AdsType::AT_RewardVideo, Revive}, Case{AdsType::AT_Banner_Bottom, "BattleObjRoot"}}) {
    engine::LogCapture log;
    int succeeded = 0;
    int failed = 0;
    platform->ShowAD(c.type, c.placement, Count(succeeded), Count(failed), 0, 0);
    EXPECT_EQ(failed, 1) << c.placement;
    EXPECT_EQ(succeeded, 0) << c.placement;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ad is playing!")) << c.placement;
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "ShowAD Android=")) << c.placement;
  }
  EXPECT_EQ(bridge->ShownAds().size(), 1u) << "refused requests never reach the native side";
  EXPECT_TRUE(platform->mIsShowingAd);
}

TEST_F(PlatformTest, APlacementIdHoldingTheSeparatorIsRefusedWithItsFailureCallback) {
  engine::LogCapture log;
  int succeeded = 0;
  int failed = 0;
  // '#' splits the fields of a result. An answer for this id would begin 4#1#Settle#Revive, and
  // its third field would name the placement "Settle", for which no callback is stored.
  platform->ShowAD(AdsType::AT_RewardVideo, "Settle#Revive", Count(succeeded), Count(failed), 0, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Settle#Revive"));
  EXPECT_FALSE(platform->mIsShowingAd) << "a refused request does not hold up the next one";
  EXPECT_TRUE(bridge->ShownAds().empty());
  Frames(2);
  EXPECT_EQ(succeeded, 0);
  EXPECT_EQ(failed, 1);
}

TEST_F(PlatformTest, BannersAndInterstitialsNeverRaiseTheGuard) {
  // With no answers coming, a guard raised by one request would still be up for the next, which
  // would then be refused, and fewer than three would reach the bridge.
  bridge->SetDefaultScript({Answer::Never, 0});
  int failed = 0;
  platform->ShowAD(
      AdsType::AT_Interstitial, "MainView-Interstitial", [] {}, Count(failed), 0, 0);
  EXPECT_FALSE(platform->mIsShowingAd);
  platform->ShowAD(
      AdsType::AT_Interstitial, "MainView-Interstitial", [] {}, Count(failed), 0, 0);
  platform->ShowAD(AdsType::AT_Banner_Bottom, "BattleObjRoot", nullptr, nullptr, 0, 0);
  EXPECT_EQ(bridge->ShownAds().size(), 3u);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(platform->mIsShowingAd);
}

TEST_F(PlatformTest, ASuccessRunsOnceThenOnlyLogsAndItsPartnerStaysForALaterFailure) {
  int succeeded = 0;
  int failed = 0;
  bridge->ScriptType(AdsType::AT_RewardVideo, {Answer::Never, 0});
  platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(succeeded), Count(failed), 0, 0);

  const std::string success = "4#1#SettleView-RewardVideo#adUnitId#0#done";
  platform->OnVideoAdReward(success);
  EXPECT_EQ(succeeded, 1);
  EXPECT_FALSE(platform->mIsShowingAd);

  engine::LogCapture log;
  platform->OnVideoAdReward(success);
  EXPECT_EQ(succeeded, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "onVideoAdReward:广告播放成功"));

  // Only the matching callback was consumed.
  platform->OnVideoAdReward("4#2#SettleView-RewardVideo#adUnitId#0#late");
  EXPECT_EQ(failed, 1);
  platform->OnVideoAdReward("4#2#SettleView-RewardVideo#adUnitId#0#late");
  EXPECT_EQ(failed, 1);
}

TEST_F(PlatformTest, StatusesOtherThanSuccessAndFailureLowerTheGuardAndRunNothing) {
  for (const int status : {15, 3, 8}) {
    bridge->ScriptType(AdsType::AT_RewardVideo, {Answer::Never, 0});
    int runs = 0;
    // Both callbacks share one counter, so either of them running shows. Each later round also
    // depends on the one before: with the guard still up, this request would be refused and its
    // failure callback would make runs 1.
    platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(runs), Count(runs), 0, 0);
    ASSERT_TRUE(platform->mIsShowingAd);
    engine::LogCapture log;
    platform->OnVideoAdReward("4#" + std::to_string(status) + "#SettleView-RewardVideo#adUnitId#0#x");
    EXPECT_FALSE(platform->mIsShowingAd) << status;
    EXPECT_EQ(runs, 0) << status;
    EXPECT_FALSE(log.Contains(LogLevel::Info, "广告播放")) << status;
  }
}

TEST_F(PlatformTest, AScriptedCloseFromTheStandInClearsTheGuardWithoutCallback) {
  // Delay 2 lets two pumps go by; the answer comes with the third.
  bridge->ScriptPlacement(Revive, {Answer::Close, 2});
  int runs = 0;
  platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(runs), Count(runs), 0, 0);
  Frames(2);
  EXPECT_TRUE(platform->mIsShowingAd) << "the stand-in waits two extra frames";
  Frames(1);
  EXPECT_FALSE(platform->mIsShowingAd);
  EXPECT_EQ(runs, 0);
}

TEST_F(PlatformTest, MalformedResultsAreRejectedAndKeepTheGuardAndCallbacks) {
  bridge->ScriptType(AdsType::AT_RewardVideo, {Answer::Never, 0});
  int succeeded = 0;
  platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(succeeded), nullptr, 0, 0);

  // In turn: a type that is no number, two fields, an empty message, a word and a fraction as
  // status, a type too large for 32 bits (99999999999 against 2147483647), and an empty type. Each
  // is logged raw and gives exactly one error. Nothing else changes, so a proper result can still
  // end the request.
  for (const char* message : {"x#1#SettleView-RewardVideo", "4#1", "", "4#one#SettleView-RewardVideo",
                              "4#1.5#SettleView-RewardVideo", "99999999999#1#SettleView-RewardVideo",
                              "#1#SettleView-RewardVideo"}) {
    engine::LogCapture log;
    platform->OnVideoAdReward(message);
    EXPECT_TRUE(platform->mIsShowingAd) << message;
    EXPECT_EQ(succeeded, 0) << message;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << message;
    EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("onVideoAdReward:") + message)) << message;
  }

  // Exactly three fields are enough, and blanks around the numbers are accepted.
  platform->OnVideoAdReward(" 4 #+1#SettleView-RewardVideo");
  // This also shows that the seven rejected messages left the callback stored. " 4 " reads as 4
  // and "+1" as 1.
  EXPECT_EQ(succeeded, 1);
  EXPECT_FALSE(platform->mIsShowingAd);
}

TEST_F(PlatformTest, EmptyPlacementUsesTheBarePrefixes) {
  bridge->SetDefaultScript({Answer::Fail, 0});
  int failed = 0;
  platform->ShowAD(AdsType::AT_Interstitial, "", nullptr, Count(failed), 0, 0);
  // The answer has an empty third field, as in 3#2##adUnitId#0#, and it has to count as a field.
  // If it were skipped, adUnitId would be taken for the placement and the callback would not be
  // found.
  Frames(1);
  EXPECT_EQ(failed, 1);
}

TEST_F(PlatformTest, ANewRegistrationReplacesTheOldCallbackOfThePlacement) {
  bridge->SetDefaultScript({Answer::Never, 0});
  int first = 0;
  int second = 0;
  platform->ShowAD(AdsType::AT_Interstitial, "MainView-Interstitial", Count(first), nullptr, 0, 0);
  platform->ShowAD(AdsType::AT_Interstitial, "MainView-Interstitial", Count(second), nullptr, 0, 0);
  // A placement has one slot for each outcome, so the second request overwrote the first and this
  // single success runs only the newer callback.
  platform->OnVideoAdReward("3#1#MainView-Interstitial");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(PlatformTest, ACallbackMayRequestTheNextAdvertisementForItsOwnPlacement) {
  bridge->ScriptType(AdsType::AT_RewardVideo, {Answer::Never, 0});
  int chained = 0;
  int reruns = 0;
  platform->ShowAD(
      AdsType::AT_RewardVideo, Revive,
      [&] {
        ++reruns;
        // This works only because OnVideoAdReward lowers the guard and takes the stored callback
        // out before running it. With the guard still up this request would be refused, and a
        // removal afterwards would delete the callback registered here.
        platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(chained), nullptr, 0, 0);
      },
      nullptr, 0, 0);
  platform->OnVideoAdReward("4#1#SettleView-RewardVideo");
  EXPECT_EQ(reruns, 1);
  EXPECT_TRUE(platform->mIsShowingAd) << "the chained video is on screen";
  platform->OnVideoAdReward("4#1#SettleView-RewardVideo");
  EXPECT_EQ(chained, 1) << "the registration made inside the callback survived it";
  EXPECT_EQ(reruns, 1);
}

TEST_F(PlatformTest, AFailedNativeCallBecomesAFailureResultForThePlacement) {
  // Error makes the native call itself fail. Platform turns that into a result with status 2 and
  // hands it to OnVideoAdReward, so the failure takes the same path as one reported by the native
  // side.
  bridge->ScriptPlacement(Revive, {Answer::Error, 0});
  engine::LogCapture log;
  int succeeded = 0;
  int failed = 0;
  platform->ShowAD(AdsType::AT_RewardVideo, Revive, Count(succeeded), Count(failed), 0, 0);

  // ShowAD can therefore run the failure callback before it returns; whatever the callback uses
  // must be set up before the call.
  EXPECT_EQ(failed, 1) << "at once, not on a later frame";
  EXPECT_EQ(succeeded, 0);
  EXPECT_FALSE(platform->mIsShowingAd);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "video error:showAd: the desktop service was scripted to fail"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "onVideoAdReward:4#2#SettleView-RewardVideo#adUnitId#0#广告加载失败"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "onVideoAdReward:广告播放失败"));

  // The success callback stays stored for a later result of the placement.
  platform->OnVideoAdReward("4#1#SettleView-RewardVideo");
  EXPECT_EQ(succeeded, 1);
}

TEST_F(PlatformTest, CloseAdLogsTheTypeAndReachesTheNativeSide) {
  engine::LogCapture log;
  platform->CloseAd(AdsType::AT_Banner_Bottom);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "CloseAd:AT_Banner_Bottom"));
  EXPECT_EQ(bridge->ClosedAds(), std::vector<std::int32_t>{2});
}

TEST_F(PlatformTest, VibrationCoolDownLetsOneRequestThroughPerFifthOfASecond) {
  engine::LogCapture log;
  platform->Vibrate(500, false);
  Frames(2);  // 0.1 s
  // Passing true does not lift the cool-down: 0.1 s is below 0.2 s, so the request is dropped, and
  // it is not made up for later.
  platform->Vibrate(500, true);
  EXPECT_EQ(bridge->Vibrations(), std::vector<std::int32_t>{500});
  EXPECT_TRUE(log.Contains(LogLevel::Info, "vibrate 500 ms"));

  Frames(3);  // 0.25 s after the first
  // Five frames make 0.25 s, clear of the 0.2 s limit; four would land on the edge, where rounding
  // decides.
  platform->Vibrate(300, false);
  EXPECT_EQ(bridge->Vibrations(), (std::vector<std::int32_t>{500, 300}));
}

TEST_F(PlatformTest, SwitchedOffVibrationSendsNothingButStillStartsTheCoolDown) {
  GlobalSettings::Instance()->Game().SetBool("unable_vibrate", true);
  platform->Vibrate(500, false);
  EXPECT_TRUE(bridge->Vibrations().empty());

  GlobalSettings::Instance()->Game().SetBool("unable_vibrate", false);
  // No frame runs between the two requests, so no time has passed for the cool-down.
  platform->Vibrate(500, false);
  EXPECT_TRUE(bridge->Vibrations().empty()) << "the cool-down of the dropped request still runs";
  Frames(5);
  platform->Vibrate(500, false);
  EXPECT_EQ(bridge->Vibrations(), std::vector<std::int32_t>{500});
}

TEST_F(PlatformTest, TheCoolDownTimerOutlivingThePlatformTouchesNothing) {
  platform->Vibrate(500, false);
  m_world->Destroy(platform->Owner());
  // The component goes with its owner, so the pointer is cleared. The cool-down timer is not
  // cancelled with it and stays pending.
  platform = nullptr;
  ASSERT_EQ(appfw::Timer::PendingCount(), 1u);
  // Six frames are 0.3 s, enough for the 0.2 s delay to run out.
  Frames(6);  // the delayed call runs with its platform gone (the sanitizer build sees a stray write)
  EXPECT_EQ(appfw::Timer::PendingCount(), 0u);
}

TEST_F(PlatformTest, DeviceIdIsStableAcrossRunsOfTheStandIn) {
  const std::string id = platform->GetDeviceId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(platform->GetDeviceId(), id);
  engine::Preferences::Discard();  // as a new run reads the stored preferences again
  // A second bridge shares no members with the first and the cached preferences are gone, so the
  // id cannot rest on a value held by either.
  DesktopJavaBridge another;
  EXPECT_EQ(another.CallStaticString(Platform::ServiceClass, "GetDeviceIdAS", {}), id);
}

// A platform whose service could not be created keeps running on its failure paths.
TEST(PlatformWithoutService, EveryCallFailsIntoItsFailurePath) {
  testsupport::TempDir data;
  engine::Paths::SetPersistentDataDir(data.Path());
  GlobalSettings::SetInstance(std::make_shared<GlobalSettings>());
  auto bridge = std::make_shared<DesktopJavaBridge>();
  bridge->SetServiceAvailable(false);
  Platform::UseBridge(bridge);
  {
    // The inner block ends the world before the bridge and the settings are withdrawn, as TearDown
    // does.
    engine::LogCapture log;
    engine::World world;
    auto& platform = world.CreateScene("Test").CreateObject("Entry").AddComponent<Platform>();
    world.RunFrame(FrameSeconds);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "the native service 'com.pivo.service.JniService' could not be created"));

    int failed = 0;
    platform.ShowAD(
        AdsType::AT_RewardVideo, Revive, nullptr, [&] { ++failed; }, 0, 0);
    // Without the service the call fails inside ShowAD, so the callback has run before another
    // frame, and the guard is down again for the next request.
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(platform.mIsShowingAd);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "video error:"));

    // A failed vibration only has to return without throwing. The device id becomes an empty
    // string, which callers have to expect.
    platform.Vibrate(500, false);
    EXPECT_EQ(platform.GetDeviceId(), "");
    platform.CloseAd(AdsType::AT_Banner_Top);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetDeviceId: the native call failed"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CloseAd: the native call failed"));
    world.RunFrame(FrameSeconds);
  }
  Platform::UseBridge(nullptr);
  GlobalSettings::SetInstance(nullptr);
  engine::Paths::SetPersistentDataDir(std::nullopt);
}

TEST(PlatformNames, AValueWithoutEnumeratorIsNamedByItsNumber) {
  EXPECT_EQ(AdsTypeName(AdsType::AT_NativeBanner), "AT_NativeBanner");
  EXPECT_EQ(AdsTypeName(static_cast<AdsType>(42)), "42");
}

}  // namespace
}  // namespace Brindle
