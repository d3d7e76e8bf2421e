#pragma once
// Seals the encrypted values of sync records with the user's own key (AES-256-GCM), so the sync
// server only ever stores ciphertext. The record name is bound in as associated data: a sealed value
// moved onto another record does not open.
//
// Envelope: one version byte (1), a random 96-bit nonce, the ciphertext, the 128-bit tag.

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/sync_record.h"

namespace lw {

class SyncRecordCipher {
 public:
  static constexpr std::size_t kKeySize = 32;
  static constexpr unsigned char kVersion = 1;

  // `key` must be kKeySize bytes.
  explicit SyncRecordCipher(std::string key);
  // kKeySize random bytes.
  static std::string randomKey();

  std::string seal(std::string_view plaintext, std::string_view recordName) const;
  // None for a wrong key, another record name, a damaged or truncated envelope or an unknown version.
  std::optional<std::string> open(std::string_view envelope, std::string_view recordName) const;

  // A secret for `purpose` that only holders of the key can compute (HMAC-SHA-256), as 64
  // lower-case hexadecimal digits.
  std::string derive(std::string_view purpose) const;

  // Every encrypted value of the record sealed / opened; opening fails as a whole when one value does.
  SyncRecord sealRecord(SyncRecord record) const;
  std::optional<SyncRecord> openRecord(SyncRecord record) const;

 private:
  std::string key_;
};

}  // namespace lw
