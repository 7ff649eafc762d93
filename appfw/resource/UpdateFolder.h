#pragma once

// The update folder: what an update server serves for the updatable resource mode, made from an
// assets folder and written so that a plain static web server can serve it as it lies.
//
//   version.json                  the version information (the version-check answer)
//   VersionList.<crc>.z           the signed version list, compressed (VersionList.h)
//   Project/...<hash>.z           each resource under Project/, compressed (ResourceUri)
//
// The signing key file holds the secret key as 128 hexadecimal digits on one line; keep it out of
// the repository and out of the update folder. MakeSigningKeyFile writes one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "appfw/resource/UpdateCrypto.h"

namespace appfw {

struct UpdateFolderOptions {
  std::filesystem::path assetsDir;  // its Project/ is published
  std::filesystem::path outDir;
  std::filesystem::path keyFile;
  std::int32_t internalResourceVersion = 0;
  std::string updatePrefixUri;  // where outDir will be served from
  std::string latestGameVersion;
  std::int32_t internalGameVersion = 0;
  bool forceUpdateGame = false;
};

// Writes the update folder; returns how many resources it lists, or nothing with `error` naming
// the file and the problem.
std::optional<std::size_t> WriteUpdateFolder(const UpdateFolderOptions& options, std::string& error);

// Reads a signing key file.
std::optional<SigningSecretKey> ReadSigningKeyFile(const std::filesystem::path& file, std::string& error);
// Makes a key pair, writes the secret key to `file` (readable by its owner only; an existing file
// is never overwritten) and returns the public key, or nothing with `error`.
std::optional<SigningPublicKey> MakeSigningKeyFile(const std::filesystem::path& file, std::string& error);

}  // namespace appfw
