#pragma once

// The resource version list of the updatable resource mode: every resource of one resource
// version, with what it must be before it is used. It comes from the update server, compressed
// and signed, and a verified copy is kept in the read-write folder.
//
// Layout (integers little-endian):
//   header     "BRVL", format version (u32, 1), internal resource version (i32), resource count (u32)
//   resources  per resource, sorted by name and each name once: name length (u16), name (the
//              asset path, UTF-8, '/' separated, under "Project/": "Project/Prefabs/Coin.prefab"),
//              length (u64), SHA-256 of the contents (32 bytes), compressed length (u64), SHA-256
//              of the compressed contents (32 bytes)
//   signature  Ed25519 signature (64 bytes) of every byte before it, by the update key
// On the server the list is one zlib stream; the version information announces four values for
// it: its length and CRC-32 ("hash code") and those of the compressed stream. The CRC-32s only
// catch a damaged transfer; trust comes from the signature, and each resource's trust from its
// SHA-256 in the signed list. Each resource sits on the server at the update prefix plus
// ResourceUri(), as one zlib stream.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/resource/UpdateCrypto.h"

namespace appfw {

struct VersionListResource {
  std::string name;
  std::uint64_t length = 0;
  Sha256Digest hash{};
  std::uint64_t zipLength = 0;
  Sha256Digest zipHash{};
};

struct VersionList {
  static constexpr std::string_view Magic = "BRVL";
  static constexpr std::uint32_t FormatVersion = 1;
  // Bounds a reader holds every list to, so a hostile one cannot make it allocate without end.
  static constexpr std::uint32_t MaxResources = 100000;
  static constexpr std::uint64_t MaxPlainLength = std::uint64_t{64} * 1024 * 1024;
  static constexpr std::uint64_t MaxResourceLength = std::uint64_t{1} << 32;

  std::int32_t internalResourceVersion = 0;
  std::vector<VersionListResource> resources;  // sorted by name

  const VersionListResource* Find(std::string_view name) const;
};

// Empty when `name` may name a resource: relative, under "Project/", '/'-separated, no empty,
// "." or ".." part, no backslash, no NUL, at most 1024 bytes; else what is wrong with it. Names
// come from the network, so this is what keeps every write inside the read-write folder.
std::string CheckResourceName(std::string_view name);

// `text` in single quotes for a log line: control bytes as "\x.." escapes, cut after 200 bytes.
std::string QuotedForLog(std::string_view text);

// The unsigned bytes of `list` (header and resources); its resources must pass
// CheckResourceName and be sorted and distinct, else nothing with `error`.
std::optional<std::string> WriteVersionListBody(const VersionList& list, std::string& error);
// Reads the header and resources (no signature) and checks every rule above; nothing with
// `error` (naming the first wrong resource) otherwise.
std::optional<VersionList> ReadVersionListBody(std::string_view body, std::string& error);

// The signed list: the body with its signature appended.
std::optional<std::string> SignVersionList(const VersionList& list, const SigningSecretKey& key,
                                           std::string& error);
// Checks the signature with `key` and then reads the body; an unsigned or badly signed list is
// refused before any of its contents is looked at.
std::optional<VersionList> OpenSignedVersionList(std::string_view plain, const SigningPublicKey& key,
                                                 std::string& error);

// Where a resource lies below the update prefix: its name with each part percent-encoded, and
// the first 16 hex digits of its compressed SHA-256 before ".z", so that a cache never serves the
// contents of another version ("Project/UI/a b.png" -> "Project/UI/a%20b.png.1a2b3c4d5e6f7a8b.z").
std::string ResourceUri(const VersionListResource& resource);
// The list's own place below the update prefix, named by its compressed CRC-32.
std::string VersionListUri(std::uint32_t zipHashCode);

}  // namespace appfw
