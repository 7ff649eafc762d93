// Result messages from the native advertising service ("type#status#placementId#..."), received
// by the platform component while advertisements wait for them.

#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  TovikFrameWork::GlobalSettings::SetInstance(std::make_shared<TovikFrameWork::GlobalSettings>());
  auto bridge = std::make_shared<Brindle::DesktopJavaBridge>();
  bridge->SetDefaultScript({Brindle::DesktopJavaBridge::AdAnswer::Never, 0});
  Brindle::Platform::UseBridge(bridge);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One world for the whole run, never destroyed: the registries it would leave at its end are
  // statics that may be gone by then.
  static engine::World* world = new engine::World();
  static Brindle::Platform& platform = []() -> Brindle::Platform& {
    auto& made = world->CreateScene("Fuzz").CreateObject("Entry").AddComponent<Brindle::Platform>();
    world->RunFrame(0.02f);  // starts it
    return made;
  }();
  static int answered = 0;
  platform.mIsShowingAd = false;
  platform.ShowAD(
      Brindle::AdsType::AT_RewardVideo, "SettleView-RewardVideo", [] { ++answered; }, [] { ++answered; }, 0,
      0);
  platform.OnVideoAdReward(std::string(fuzzsupport::Text(data, size)));
  return 0;
}
