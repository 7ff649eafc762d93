// The application framework's settings store (Settings.json in the data folder): loaded, read
// with every getter, changed and saved; what was saved must load again.

#include <cstdlib>

#include "appfw/setting/SettingComponent.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = fuzzsupport::Setup();
  std::filesystem::remove(dir / "Settings.json.bad");
  fuzzsupport::WriteFile(dir / "Settings.json", fuzzsupport::Text(data, size));
  appfw::SettingComponent store;
  store.Load();
  for (const char* key : {"Setting.MusicVolume", "Setting.SoundMuted", "GoldNum", "Language"}) {
    store.GetBool(key);
    store.GetInt(key);
    store.GetFloat(key);
    store.GetString(key);
  }
  store.SetInt("fuzz", 1);
  if (!store.Save()) std::abort();
  appfw::SettingComponent reloaded;
  if (!reloaded.Load() || reloaded.GetInt("fuzz") != 1) std::abort();
  return 0;
}
