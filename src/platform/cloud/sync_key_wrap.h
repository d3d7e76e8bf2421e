#pragma once
// The user's sync key as the sync server holds it: sealed with a key derived from a passphrase the
// user types on each computer (scrypt, with the salt and costs stored beside it), so the server and
// anyone who reads its database hold nothing that opens the data.
//
// Stored form: a JSON object {"kdf": "scrypt", "n", "r", "p", "salt" (Base64), "sealed" (Base64)},
// where "sealed" is the sync key sealed like a record value (AES-256-GCM) under the derived key.

#include <cstdint>
#include <optional>
#include <string>

namespace lw {

class SyncKeyWrap {
 public:
  static constexpr std::uint64_t kCostN = 1u << 15;
  static constexpr std::uint64_t kCostR = 8;
  static constexpr std::uint64_t kCostP = 1;

  // The stored form of `key` (32 bytes) under `passphrase`; a fresh salt each time.
  static std::string wrap(const std::string& key, const std::string& passphrase);
  // The key; none for a wrong passphrase or a value that is not a wrapped key.
  static std::optional<std::string> unwrap(const std::string& stored, const std::string& passphrase);
  // True when `stored` is in the wrapped form (whether or not a passphrase opens it).
  static bool isWrapped(const std::string& stored);
};

}  // namespace lw
