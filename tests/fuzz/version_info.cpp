// The version-check answer from the network, taken as the version check takes it: parsed, its
// update prefix normalised and checked, and the version list it announces asked for.

#include <algorithm>

#include "appfw/base/Json.h"
#include "appfw/resource/ResourceUpdater.h"
#include "shell/JsonSettingHelper.h"
#include "shell/VersionInfo.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  Brindle::JsonSettingHelper::Install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<Brindle::VersionInfo> info =
      appfw::Json::ToObject<Brindle::VersionInfo>(fuzzsupport::Text(data, size), &error);
  if (!info) return 0;
  std::string prefix = info->UpdatePrefixUri;
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  appfw::ResourceUpdater updater(nullptr);
  if (!updater.SetUpdatePrefixUri(prefix, error)) return 0;
  updater.CheckVersionList(info->InternalResourceVersion);
  // Without a download service the request ends in a failure callback; the announced values
  // themselves must be checked first, whatever they are.
  updater.UpdateVersionList(info->VersionListLength, info->VersionListHashCode, info->VersionListZipLength,
                            info->VersionListZipHashCode, {});
  updater.Tick();
  return 0;
}
