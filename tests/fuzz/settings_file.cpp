// The stored settings file (GlobalSettings.asset in the data folder): decoded into the game's
// settings group, and a decoded group must encode and decode to the same bytes again.

#include <cstdlib>

#include "framework/GameSettings.h"
#include "framework/SettingsFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* GroupName = "GameSettings";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using TovikFrameWork::SettingsFile;
  static const std::uint64_t shape = SettingsFile::ShapeOf<TovikFrameWork::GameSettings>(GroupName);
  TovikFrameWork::GameSettings group;
  std::string error;
  if (!SettingsFile::Decode(std::span(data, size), group, shape, GroupName, error)) return 0;
  const std::vector<std::uint8_t> again = SettingsFile::Encode(group, shape, GroupName);
  TovikFrameWork::GameSettings reread;
  if (!SettingsFile::Decode(again, reread, shape, GroupName, error)) std::abort();
  if (SettingsFile::Encode(reread, shape, GroupName) != again) std::abort();
  return 0;
}
