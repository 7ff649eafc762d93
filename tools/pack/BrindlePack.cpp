// brindle-pack: packs every file under an assets folder's Project/ into one resource package for
// the resource component's package mode.
//
//   brindle-pack --assets DIR --out FILE

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "appfw/resource/PackFile.h"

namespace {

constexpr std::string_view Usage =
    "usage: brindle-pack --assets DIR --out FILE\n"
    "  packs every file under DIR/Project into FILE (replaced atomically)\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "brindle-pack: %s\n", message.c_str());
  return 1;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "brindle-pack: %s\n%.*s", message.c_str(), static_cast<int>(Usage.size()),
               Usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> assets;
  std::optional<std::string> out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fwrite(Usage.data(), 1, Usage.size(), stdout);
      return 0;
    }
    std::optional<std::string>* target = arg == "--assets" ? &assets : arg == "--out" ? &out : nullptr;
    if (target == nullptr) return UsageError("unknown argument '" + std::string(arg) + "'");
    if (i + 1 >= argc) return UsageError(std::string(arg) + " needs a value");
    *target = argv[++i];
  }
  if (!assets) return UsageError("--assets is missing");
  if (!out) return UsageError("--out is missing");

  std::string error;
  const std::optional<std::size_t> count = appfw::PackAssetsFolder(*assets, *out, error);
  if (!count) return Fail(error);
  std::printf("packed %zu files from %s/Project into %s\n", *count, assets->c_str(), out->c_str());
  return 0;
}
