// brindle-pack: packs every file under an assets folder's Project/ into one resource package for
// the resource component's package mode, or publishes it as an update folder for the updatable
// mode, signed with a key that --make-key makes.
//
//   brindle-pack --assets DIR --out FILE
//   brindle-pack --update-folder OUT --assets DIR --key FILE --resource-version N --prefix-uri URL
//                [--game-version TEXT] [--internal-game-version N] [--force-update-game]
//   brindle-pack --make-key FILE

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "appfw/resource/PackFile.h"
#include "appfw/resource/UpdateFolder.h"

namespace {

constexpr std::string_view Usage =
    "usage: brindle-pack --assets DIR --out FILE\n"
    "  packs every file under DIR/Project into FILE (replaced atomically)\n"
    "usage: brindle-pack --update-folder OUT --assets DIR --key FILE --resource-version N --prefix-uri URL\n"
    "                    [--game-version TEXT] [--internal-game-version N] [--force-update-game]\n"
    "  writes an update folder for a static web server: OUT/version.json, the signed version list and\n"
    "  every file under DIR/Project compressed; URL is where OUT will be served from\n"
    "usage: brindle-pack --make-key FILE\n"
    "  makes a signing key pair, writes the secret key to FILE (never overwritten) and prints the public\n"
    "  key for the build information's UpdatePublicKey\n";

// Reports work that failed after the arguments were accepted. The result is the exit code, 1, so
// callers in main return it directly.
int Fail(const std::string& message) {
  std::fprintf(stderr, "brindle-pack: %s\n", message.c_str());
  return 1;
}

// Reports a mistake in the arguments, followed by the usage text, and gives exit code 2 so that
// scripts can tell it from failed work. Usage is a string_view, so it is printed by length, and
// "%.*s" takes that length as an int.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "brindle-pack: %s\n%.*s", message.c_str(), static_cast<int>(Usage.size()),
               Usage.data());
  return 2;
}

// Accepts a number only when from_chars consumes the whole text. "12" gives 12 and "-3" gives -3,
// while "", "12a", " 12", "+12" and the too large "2147483648" give nullopt.
std::optional<std::int32_t> ParseInt(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  // The value says whether the flag takes the next argument as its value (true) or is a bare
  // switch (false). A new flag has to be listed here, or the loop below rejects it as unknown.
  static const std::map<std::string_view, bool> Flags = {
      {"--assets", true},           {"--out", true},
      {"--update-folder", true},    {"--key", true},
      {"--resource-version", true}, {"--prefix-uri", true},
      {"--game-version", true},     {"--internal-game-version", true},
      {"--make-key", true},         {"--force-update-game", false}};
  // Holds the flags that were given, by name; a flag given twice keeps its last value. std::less<>
  // lets find and contains take a string literal without building a std::string.
  std::map<std::string, std::string, std::less<>> values;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Arguments are read from left to right, so help ends the run only if nothing before it was
    // rejected.
    if (arg == "--help" || arg == "-h") {
      std::fwrite(Usage.data(), 1, Usage.size(), stdout);
      return 0;
    }
    const auto flag = Flags.find(arg);
    if (flag == Flags.end()) return UsageError("unknown argument '" + std::string(arg) + "'");
    if (!flag->second) {
      // Only the presence of a switch is looked at later, not this text.
      values[std::string(arg)] = "1";
      continue;
    }
    if (i + 1 >= argc) return UsageError(std::string(arg) + " needs a value");
    // The next argument is taken as it stands, even if it looks like a flag: "--out --key" sets
    // --out to "--key". Advancing i keeps the loop from reading the value as a flag.
    values[std::string(arg)] = argv[++i];
  }
  std::string error;

  // Key making comes before the check for --assets because it needs no assets folder.
  if (const auto keyFile = values.find("--make-key"); keyFile != values.end()) {
    // The map counts distinct flags, so a size of 1 means that --make-key is the only one given.
    if (values.size() != 1) return UsageError("--make-key takes no other argument");
    const std::optional<appfw::SigningPublicKey> publicKey =
        appfw::MakeSigningKeyFile(keyFile->second, error);
    if (!publicKey) return Fail(error);
    std::printf("secret key written to %s (keep it private)\npublic key: %s\n", keyFile->second.c_str(),
                appfw::ToHex(*publicKey).c_str());
    return 0;
  }

  const auto assets = values.find("--assets");
  if (assets == values.end()) return UsageError("--assets is missing");

  // The presence of --update-folder selects publishing; without it the run goes on to writing a
  // single package.
  if (const auto folder = values.find("--update-folder"); folder != values.end()) {
    appfw::UpdateFolderOptions options;
    options.assetsDir = assets->second;
    options.outDir = folder->second;
    // Checking these first means that the values[...] lookups below find existing entries;
    // operator[] would otherwise insert an empty string for an absent flag.
    for (const char* required : {"--key", "--resource-version", "--prefix-uri"}) {
      if (!values.contains(required)) return UsageError(std::string(required) + " is missing");
    }
    options.keyFile = values["--key"];
    options.updatePrefixUri = values["--prefix-uri"];
    const std::optional<std::int32_t> version = ParseInt(values["--resource-version"]);
    if (!version) return UsageError("--resource-version needs a whole number");
    options.internalResourceVersion = *version;
    // The optional settings are assigned only when given, so options keeps its own defaults for
    // the others.
    if (values.contains("--internal-game-version")) {
      const std::optional<std::int32_t> game = ParseInt(values["--internal-game-version"]);
      if (!game) return UsageError("--internal-game-version needs a whole number");
      options.internalGameVersion = *game;
    }
    if (values.contains("--game-version")) options.latestGameVersion = values["--game-version"];
    options.forceUpdateGame = values.contains("--force-update-game");
    // Failure is an empty optional, with the reason in error. A count of 0 is still a success and
    // is printed as such.
    const std::optional<std::size_t> count = appfw::WriteUpdateFolder(options, error);
    if (!count) return Fail(error);
    std::printf("published %zu files from %s/Project into %s\n", *count, assets->second.c_str(),
                folder->second.c_str());
    return 0;
  }

  const auto out = values.find("--out");
  if (out == values.end()) return UsageError("--out is missing");
  const std::optional<std::size_t> count = appfw::PackAssetsFolder(assets->second, out->second, error);
  if (!count) return Fail(error);
  std::printf("packed %zu files from %s/Project into %s\n", *count, assets->second.c_str(),
              out->second.c_str());
  return 0;
}
