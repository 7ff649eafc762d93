// The resource package (Resources.pack, read in package mode): opened from a file, and every
// entry it lists read back and checked.

#include "appfw/resource/PackFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzzsupport::Setup() / "Resources.pack";
  fuzzsupport::WriteFile(file, fuzzsupport::Text(data, size));
  std::string error;
  if (const std::shared_ptr<appfw::PackFile> pack = appfw::PackFile::Open(file, error)) {
    for (const appfw::PackEntry& entry : pack->Entries()) pack->Read(entry.path, error);
  }
  return 0;
}
