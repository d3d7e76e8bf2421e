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
  struct Cost {
    std::uint64_t n;
    std::uint64_t r;
    std::uint64_t p;

    bool operator==(const Cost&) const = default;
  };
  // About a second and 256 MiB on a desktop, once per sign-in: a guess costs an attacker as much.
  static constexpr Cost kCost{1u << 18, 8, 1};
  // What the first version wrapped with (a tenth of a second); still opened, and sealed again at kCost.
  static constexpr Cost kFirstCost{1u << 15, 8, 1};
  // Shorter passphrases are refused: the server's copy of the key must not yield to guessing.
  static constexpr std::size_t kMinimumPassphraseLength = 12;
  static constexpr const char* kShortPassphraseText =
      "The sync passphrase is too short: use at least 12 characters (four or more words are easy to remember)";

  // True when the passphrase is long enough to wrap or open a key (counted in characters, not bytes).
  static bool isLongEnough(const std::string& passphrase);
  // The stored form of `key` (32 bytes) under `passphrase`; a fresh salt each time.
  static std::string wrap(const std::string& key, const std::string& passphrase, Cost cost = kCost);
  // The key; none for a wrong passphrase or a value that is not a wrapped key.
  static std::optional<std::string> unwrap(const std::string& stored, const std::string& passphrase);
  // True when `stored` is in the wrapped form (whether or not a passphrase opens it).
  static bool isWrapped(const std::string& stored);
  // The cost a wrapped key was sealed with; none when `stored` is not a wrapped key.
  static std::optional<Cost> costOf(const std::string& stored);
};

}  // namespace lw
