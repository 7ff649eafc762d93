/*
 * Builds the folder an update server hands out and manages the signing key file it needs.
 * WriteUpdateFolder reads the key, compresses and hashes the files under Project/ in memory, then
 * writes the compressed resources, the signed list and version.json, in that order. The order
 * matters: each file written refers only to files that are already in place. Any failure ends the
 * run with the reason in error.
 */
#include "appfw/resource/UpdateFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "appfw/resource/VersionList.h"
#include "appfw/resource/ZlibData.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/FileReplace.h"

namespace appfw {

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& file, std::string_view data, std::string& error) {
  std::error_code ec;
  // The error code is not looked at here: if the folder could not be made, replacing the file in
  // it fails and gives the message.
  fs::create_directories(file.parent_path(), ec);
  if (const engine::FileReplaceResult written = engine::ReplaceFile(file, data); !written) {
    error = written.what + ": " + written.error.message();
    return false;
  }
  return true;
}

}  // namespace

std::optional<SigningSecretKey> ReadSigningKeyFile(const fs::path& file, std::string& error) {
  std::string why;
  std::optional<std::string> text = engine::ReadLooseFile(file, why);
  if (!text) {
    error = "the signing key " + file.string() + " cannot be read: " + why;
    return std::nullopt;
  }
  // Editors and MakeSigningKeyFile end the line with a newline, which would make the text longer
  // than the exact 128 digits FromHex<64> takes. Other stray characters, such as leading spaces,
  // still fail.
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' '))
    text->pop_back();
  std::optional<SigningSecretKey> key = FromHex<64>(*text);
  if (!key) error = "the signing key " + file.string() + " is not 128 hexadecimal digits";
  return key;
}

std::optional<SigningPublicKey> MakeSigningKeyFile(const fs::path& file, std::string& error) {
  SigningPublicKey publicKey{};
  SigningSecretKey secretKey{};
  if (!UpdateCrypto::MakeKeyPair(publicKey, secretKey, error)) return std::nullopt;
  // O_EXCL makes the existence check and the creation one step, so an existing key is never
  // truncated, and mode 0600 applies from the moment the file exists.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + file.string() + (errno == EEXIST ? ": it exists already" : "");
    return std::nullopt;
  }
  const std::string text = ToHex(secretKey) + "\n";
  // A short write counts as a failure, as does a failed flush to disk.
  const bool written =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    std::error_code ec;
    // A partial key file left behind would make the next try fail with "it exists already".
    fs::remove(file, ec);
    error = "cannot write " + file.string();
    return std::nullopt;
  }
  return publicKey;
}

std::optional<std::size_t> WriteUpdateFolder(const UpdateFolderOptions& options, std::string& error) {
  const std::optional<SigningSecretKey> key = ReadSigningKeyFile(options.keyFile, error);
  if (!key) return std::nullopt;
  const fs::path project = options.assetsDir / "Project";
  std::error_code ec;
  if (!fs::is_directory(project, ec)) {
    error = project.string() + " is not a folder";
    return std::nullopt;
  }
  VersionList list;
  list.internalResourceVersion = options.internalResourceVersion;
  std::vector<std::pair<VersionListResource, std::string>> zipped;
  // A listing error ends the loop through ec and is reported after it, so a partly read folder is
  // not published as if it were whole.
  for (auto it = fs::recursive_directory_iterator(project, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    VersionListResource resource;
    // Taken relative to assetsDir, not to project, so that the name keeps its prefix:
    // <assetsDir>/Project/ui/a.png becomes "Project/ui/a.png", as CheckResourceName demands.
    resource.name = it->path().lexically_relative(options.assetsDir).generic_string();
    // One unacceptable name stops the whole run. Nothing has been written to outDir at this point.
    if (const std::string bad = CheckResourceName(resource.name); !bad.empty()) {
      error = it->path().string() + " cannot be published: " + bad;
      return std::nullopt;
    }
    std::string why;
    std::optional<std::string> data = engine::ReadLooseFile(it->path(), why);
    if (!data) {
      error = "cannot publish " + it->path().string() + ": " + why;
      return std::nullopt;
    }
    std::string compressed = Deflate(*data);
    const std::optional<Sha256Digest> hash = UpdateCrypto::Sha256(*data, error);
    // Both forms are hashed: the compressed digest lets a download be checked before it is
    // inflated, the plain one checks the result.
    const std::optional<Sha256Digest> zipHash = UpdateCrypto::Sha256(compressed, error);
    if (!hash || !zipHash) return std::nullopt;
    resource.length = data->size();
    resource.hash = *hash;
    resource.zipLength = compressed.size();
    resource.zipHash = *zipHash;
    zipped.emplace_back(std::move(resource), std::move(compressed));
  }
  if (ec) {
    error = "cannot list " + project.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Directory order is unspecified, while WriteVersionListBody refuses names that are not strictly
  // ascending.
  std::sort(zipped.begin(), zipped.end(),
            [](const auto& a, const auto& b) { return a.first.name < b.first.name; });
  for (const auto& [resource, compressed] : zipped) {
    list.resources.push_back(resource);
    if (!Write(options.outDir / ResourceUri(resource), compressed, error)) return std::nullopt;
  }
  const std::optional<std::string> plain = SignVersionList(list, *key, error);
  if (!plain) return std::nullopt;
  const std::string listZip = Deflate(*plain);
  // This checksum of the compressed list both names the file and goes into version.json, so the
  // two must come from the same value.
  const std::uint32_t zipHashCode = Crc32(listZip);
  if (!Write(options.outDir / VersionListUri(zipHashCode), listZip, error)) return std::nullopt;

  nlohmann::ordered_json info;
  info["ForceUpdateGame"] = options.forceUpdateGame;
  info["LatestGameVersion"] = options.latestGameVersion;
  info["InternalGameVersion"] = options.internalGameVersion;
  info["InternalResourceVersion"] = options.internalResourceVersion;
  info["UpdatePrefixUri"] = options.updatePrefixUri;
  // These are the four values UpdateVersionList takes. The plain length includes the 64 signature
  // bytes, so a list without resources has 16 + 64 = 80. The checksums are stored as signed
  // numbers: 0xffffffff appears as -1, and a reader has to cast back to get the unsigned value.
  info["VersionListLength"] = static_cast<std::int32_t>(plain->size());
  info["VersionListHashCode"] = static_cast<std::int32_t>(Crc32(*plain));
  info["VersionListZipLength"] = static_cast<std::int32_t>(listZip.size());
  info["VersionListZipHashCode"] = static_cast<std::int32_t>(zipHashCode);
  // Written last, so that a client that sees the new version information finds the list and
  // resources it announces.
  if (!Write(options.outDir / "version.json", info.dump(2) + "\n", error)) return std::nullopt;
  return list.resources.size();
}

}  // namespace appfw
