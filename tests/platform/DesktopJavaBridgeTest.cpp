/*
 * Drives the desktop bridge directly, with no Platform on top. It checks that a call has to match
 * the service class, the method, its argument types and its return kind, and that scripts decide
 * what an advertisement request answers and on which later pump.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DesktopJavaBridge.h"

namespace Brindle {
namespace {

TEST(DesktopJavaBridge, AnswersOnlyTheServiceClassAndItsMethods) {
  DesktopJavaBridge bridge;
  EXPECT_THROW(bridge.NewObject("com.example.Other"), JavaBridgeError);
  EXPECT_EQ(bridge.NewObject(Platform::ServiceClass)->ClassName(), Platform::ServiceClass);
  try {
    // Two integers look for showAd(II)V, while the call that works takes an integer, a string and
    // two more integers. The error names the signature that was asked for.
    bridge.CallStatic(Platform::ServiceClass, "showAd", {std::int32_t{4}, std::int32_t{0}});
    ADD_FAILURE() << "a call with the wrong arguments succeeded";
  } catch (const JavaBridgeError& error) {
    EXPECT_NE(std::string(error.what()).find("showAd(II)V"), std::string::npos) << error.what();
  }
  EXPECT_THROW(bridge.CallStatic(Platform::ServiceClass, "GetDeviceIdAS", {}), JavaBridgeError);
  EXPECT_THROW(bridge.CallStaticString(Platform::ServiceClass, "vibrate", {std::int32_t{1}}),
               JavaBridgeError);
}

TEST(DesktopJavaBridge, APlacementScriptWinsOverItsTypeAndAnswersAfterItsDelay) {
  DesktopJavaBridge bridge;
  std::vector<std::string> answers;
  bridge.RegisterReceiver(Platform::ReceiverName, Platform::ResultOperation,
                          [&](const std::string& m) { answers.push_back(m); });
  bridge.ScriptType(AdsType::AT_Interstitial, {DesktopJavaBridge::AdAnswer::Fail, 0});
  bridge.ScriptPlacement("slow", {DesktopJavaBridge::AdAnswer::Succeed, 2});
  bridge.CallStatic(Platform::ServiceClass, "showAd",
                    {std::int32_t{3}, std::string("slow"), std::int32_t{0}, std::int32_t{0}});
  bridge.CallStatic(Platform::ServiceClass, "showAd",
                    {std::int32_t{3}, std::string("quick"), std::int32_t{0}, std::int32_t{0}});

  // "quick" has no placement script, so the type's Fail with delay 0 applies and arrives now.
  // "slow" has delay 2: the first two pumps pass it by and the third delivers it.
  bridge.Pump();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].rfind("3#2#quick#adUnitId#0#", 0), 0u) << answers[0];
  bridge.Pump();
  EXPECT_EQ(answers.size(), 1u);
  bridge.Pump();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].rfind("3#1#slow#adUnitId#0#", 0), 0u) << answers[1];
  EXPECT_EQ(bridge.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace Brindle
