// The tuning asset (Resources/GlobalSettings.json, shipped with the game) read into the settings
// asset through its reflected fields.

#include "engine/scene/DataAsset.h"
#include "framework/GlobalSettings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ReadDataAssetText<TovikFrameWork::GlobalSettings>(fuzzsupport::Text(data, size),
                                                            "GlobalSettings.json");
  return 0;
}
