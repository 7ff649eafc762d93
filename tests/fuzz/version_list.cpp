// The resource version list as it arrives from an update server: a zlib stream that inflates to
// a signed list, and the list body itself, read as the updater reads them.

#include "appfw/resource/VersionList.h"
#include "appfw/resource/ZlibData.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzsupport::Text(data, size);
  std::string error;
  // The body on its own, so that the fuzzer reaches past the signature check.
  appfw::ReadVersionListBody(bytes, error);
  // A key of zeros signs nothing the fuzzer can make; the signature check must still refuse
  // every input cleanly.
  const appfw::SigningPublicKey key{};
  appfw::OpenSignedVersionList(bytes, key, error);
  // The compressed form, inflated to the length its first bytes announce (as the version
  // information would), bounded so that a run stays quick.
  if (size >= 2) {
    const std::uint64_t length = (std::uint64_t{data[0]} << 8 | data[1]) * 4;
    if (const std::optional<std::string> plain = appfw::Inflate(bytes.substr(2), length, error)) {
      appfw::ReadVersionListBody(*plain, error);
    }
  }
  return 0;
}
