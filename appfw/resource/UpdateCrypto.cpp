/*
 * Computes SHA-256 digests and makes and checks detached Ed25519 signatures through libsodium,
 * which is opened at run time. Each UpdateCrypto method passes through Available, which triggers
 * the one-time setup in Sodium(), and touches the function pointers only if that setup recorded no
 * error. ToHex and FromHex are plain conversions and work without the library.
 */
#include "appfw/resource/UpdateCrypto.h"

#include <sodium.h>

#include <mutex>

#include "engine/platform/SharedLibrary.h"

namespace appfw {

namespace {

// An empty error means the pointers can be called; after a failed setup some may still be null, so
// check it first.
struct SodiumApi {
  engine::SharedLibrary library;
  std::string error;
  decltype(&::sodium_init) init = nullptr;
  decltype(&::crypto_hash_sha256) sha256 = nullptr;
  decltype(&::crypto_sign_verify_detached) verify = nullptr;
  decltype(&::crypto_sign_detached) sign = nullptr;
  decltype(&::crypto_sign_keypair) keypair = nullptr;
};

const SodiumApi& Sodium() {
  // Kept for the rest of the process, as the web requests keep their library.
  static SodiumApi& api = *new SodiumApi;
  static std::once_flag once;
  // The first caller does the setup while concurrent callers wait. The lambda returns normally
  // even when it fails, so a failure is never retried: its error stays for the rest of the
  // process.
  std::call_once(once, [] {
    SodiumApi& a = api;
    if (!a.library.Open({"libsodium.so.23", "libsodium.so"}, a.error)) return;
    if (!a.library.Bind(
            a.error, std::pair{&a.init, "sodium_init"}, std::pair{&a.sha256, "crypto_hash_sha256"},
            std::pair{&a.verify, "crypto_sign_verify_detached"}, std::pair{&a.sign, "crypto_sign_detached"},
            std::pair{&a.keypair, "crypto_sign_keypair"})) {
      return;
    }
    // 1 means it was set up before, which is fine too.
    if (a.init() < 0) a.error = "the signature library could not be set up";
  });
  return api;
}

const unsigned char* Bytes(std::string_view data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

}  // namespace

bool UpdateCrypto::Available(std::string& error) {
  if (!Sodium().error.empty()) {
    error = "the signature library is unavailable: " + Sodium().error;
    return false;
  }
  return true;
}

std::optional<Sha256Digest> UpdateCrypto::Sha256(std::string_view data, std::string& error) {
  if (!Available(error)) return std::nullopt;
  Sha256Digest digest{};
  Sodium().sha256(digest.data(), Bytes(data), data.size());
  return digest;
}

bool UpdateCrypto::Verify(std::string_view message, const Signature& signature, const SigningPublicKey& key,
                          std::string& error) {
  if (!Available(error)) return false;
  // libsodium answers 0 for a valid signature and -1 otherwise, hence the comparison with 0.
  if (Sodium().verify(signature.data(), Bytes(message), message.size(), key.data()) != 0) {
    error = "the signature does not match the update key";
    return false;
  }
  return true;
}

std::optional<Signature> UpdateCrypto::Sign(std::string_view message, const SigningSecretKey& key,
                                            std::string& error) {
  if (!Available(error)) return std::nullopt;
  Signature signature{};
  // The null argument is the optional output for the signature's length, not needed because
  // Signature already has the fixed 64 bytes.
  if (Sodium().sign(signature.data(), nullptr, Bytes(message), message.size(), key.data()) != 0) {
    error = "the message could not be signed";
    return std::nullopt;
  }
  return signature;
}

bool UpdateCrypto::MakeKeyPair(SigningPublicKey& publicKey, SigningSecretKey& secretKey, std::string& error) {
  if (!Available(error)) return false;
  if (Sodium().keypair(publicKey.data(), secretKey.data()) != 0) {
    error = "no key pair could be made";
    return false;
  }
  return true;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // High half first: the byte 0x3c becomes "3c".
    text += Digits[bytes[i] >> 4];
    text += Digits[bytes[i] & 0xf];
  }
  return text;
}

bool FromHex(std::string_view text, std::uint8_t* out, std::size_t count) {
  // The exact length check keeps text[2 * i + 1] in range below. An odd count of digits fails here
  // too.
  if (text.size() != count * 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    // Bytes before a bad digit are already in out, so a caller must not use out after false.
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace appfw
