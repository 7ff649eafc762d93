// The preference store's file (preferences.json in the data folder): read, looked into, changed
// and saved; what was saved must read back.

#include "engine/platform/Preferences.h"

#include <cstdlib>

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::Preferences;
  const std::filesystem::path& dir = fuzzsupport::Setup();
  std::filesystem::remove(dir / "preferences.json.bad");
  fuzzsupport::WriteFile(dir / "preferences.json", fuzzsupport::Text(data, size));
  Preferences::Discard();
  Preferences::GetInt("gold");
  Preferences::GetFloat("volume");
  Preferences::GetString("device_id");
  Preferences::SetInt("fuzz", 1);
  if (!Preferences::Save()) std::abort();
  Preferences::Discard();
  if (Preferences::GetInt("fuzz") != 1) std::abort();
  return 0;
}
