#pragma once

// The cryptography of the resource update: SHA-256 digests of resources and Ed25519 signatures of
// version lists. The library behind it is opened with the first use, so a run in the editor or
// package resource mode never loads it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace appfw {

using Sha256Digest = std::array<std::uint8_t, 32>;
using SigningPublicKey = std::array<std::uint8_t, 32>;
// The seed and the public key, as the signing library keeps a secret key.
using SigningSecretKey = std::array<std::uint8_t, 64>;
using Signature = std::array<std::uint8_t, 64>;

class UpdateCrypto {
 public:
  // Whether the library could be opened; `error` says why not.
  static bool Available(std::string& error);

  // The digest of `data`; nothing (with `error`) when the library is missing.
  static std::optional<Sha256Digest> Sha256(std::string_view data, std::string& error);

  // Whether `signature` is `key`'s signature of `message`. False (with `error`) when it is not or
  // the library is missing.
  static bool Verify(std::string_view message, const Signature& signature, const SigningPublicKey& key,
                     std::string& error);
  static std::optional<Signature> Sign(std::string_view message, const SigningSecretKey& key,
                                       std::string& error);
  // A fresh key pair from the system's random source.
  static bool MakeKeyPair(SigningPublicKey& publicKey, SigningSecretKey& secretKey, std::string& error);
};

// Lower-case hexadecimal of `bytes`, and back; FromHex answers nothing unless `text` is exactly
// 2 × N hexadecimal digits.
std::string ToHex(const std::uint8_t* bytes, std::size_t count);
template <std::size_t N>
std::string ToHex(const std::array<std::uint8_t, N>& bytes) {
  return ToHex(bytes.data(), N);
}
bool FromHex(std::string_view text, std::uint8_t* out, std::size_t count);
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> FromHex(std::string_view text) {
  std::array<std::uint8_t, N> bytes{};
  if (!FromHex(text, bytes.data(), N)) return std::nullopt;
  return bytes;
}

}  // namespace appfw
