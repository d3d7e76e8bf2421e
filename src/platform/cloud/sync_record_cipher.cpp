/*
 * Encrypts and decrypts the values of sync records with AES-256-GCM through OpenSSL, and derives
 * further secrets from the same key with HMAC. seal packs everything open needs, except the key
 * and the record name, into one envelope, so the two must agree on its layout. sealRecord and
 * openRecord apply them to each encrypted value of a record, using the record's own name. Failures
 * while sealing throw; an envelope that does not open gives none.
 */
#include "platform/cloud/sync_record_cipher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace lw {

namespace {

constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The smart pointer frees the context on each way out, including the exceptions thrown while
// sealing.
CipherContext newContext() {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) throw std::runtime_error("cannot allocate a cipher context");
  return context;
}

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

}  // namespace

SyncRecordCipher::SyncRecordCipher(std::string key) : key_(std::move(key)) {
  // OpenSSL takes the key as a bare pointer and reads 32 bytes from it, so a shorter string would
  // be read past its end.
  if (key_.size() != kKeySize) throw std::invalid_argument("a sync key has 32 bytes");
}

std::string SyncRecordCipher::randomKey() {
  std::string key(kKeySize, '\0');
  if (RAND_bytes(bytesOf(key), static_cast<int>(key.size())) != 1)
    throw std::runtime_error("no random bytes for a key");
  return key;
}

std::string SyncRecordCipher::seal(std::string_view plaintext, std::string_view recordName) const {
  // GCM loses its protection when a nonce repeats under one key, so each call draws a new one.
  // Sealing the same value twice therefore gives different envelopes.
  std::string nonce(kNonceSize, '\0');
  if (RAND_bytes(bytesOf(nonce), static_cast<int>(nonce.size())) != 1)
    throw std::runtime_error("no random bytes for a nonce");

  auto context = newContext();
  std::string ciphertext(plaintext.size() + 16, '\0');
  int length = 0;
  int total = 0;
  // The order matters: the cipher is chosen first, then the nonce length, then key and nonce are
  // set. The update with a null output feeds in the record name as associated data, which is
  // authenticated but not stored, and has to come before the plaintext.
  bool ok = EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key_), bytesOf(nonce)) == 1 &&
            EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(recordName),
                              static_cast<int>(recordName.size())) == 1 &&
            EVP_EncryptUpdate(context.get(), bytesOf(ciphertext), &length, bytesOf(plaintext),
                              static_cast<int>(plaintext.size())) == 1;
  // Taken before the final step, which overwrites length with its own count.
  total = length;
  ok = ok && EVP_EncryptFinal_ex(context.get(), bytesOf(ciphertext) + total, &length) == 1;
  total += length;
  std::string tag(kTagSize, '\0');
  // The tag exists only once encryption has been finalised.
  ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
  if (!ok) throw std::runtime_error("sealing a sync value failed");
  ciphertext.resize(static_cast<std::size_t>(total));

  std::string envelope;
  // A 32-byte key, for example, becomes 1 + 12 + 32 + 16 = 61 bytes.
  envelope.reserve(1 + kNonceSize + ciphertext.size() + kTagSize);
  envelope.push_back(static_cast<char>(kVersion));
  envelope += nonce;
  envelope += ciphertext;
  envelope += tag;
  return envelope;
}

// The same key and purpose give the same text each time, so holders of the key can agree on a
// secret without exchanging it. Each digest byte becomes two digits, high half first: 0xA7 gives
// "a7".
std::string SyncRecordCipher::derive(std::string_view purpose) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()), bytesOf(purpose), purpose.size(), digest,
           &length) == nullptr)
    throw std::runtime_error("deriving a sync secret failed");
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(digits[digest[i] >> 4]);
    out.push_back(digits[digest[i] & 15]);
  }
  return out;
}

std::optional<std::string> SyncRecordCipher::open(std::string_view envelope, std::string_view recordName) const {
  // The smallest envelope has 1 + 12 + 16 = 29 bytes and holds an empty value. Without this test
  // the size computed for the ciphertext below would wrap around.
  if (envelope.size() < 1 + kNonceSize + kTagSize) return std::nullopt;
  if (static_cast<unsigned char>(envelope[0]) != kVersion) return std::nullopt;
  std::string_view nonce = envelope.substr(1, kNonceSize);
  std::string_view ciphertext = envelope.substr(1 + kNonceSize, envelope.size() - 1 - kNonceSize - kTagSize);
  std::string tag(envelope.substr(envelope.size() - kTagSize));

  auto context = newContext();
  std::string plaintext(ciphertext.size() + 16, '\0');
  int length = 0;
  int total = 0;
  bool ok = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key_), bytesOf(nonce)) == 1 &&
            EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(recordName),
                              static_cast<int>(recordName.size())) == 1 &&
            EVP_DecryptUpdate(context.get(), bytesOf(plaintext), &length, bytesOf(ciphertext),
                              static_cast<int>(ciphertext.size())) == 1;
  total = length;
  // The expected tag has to be in place before the final step, which compares against it.
  ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
  // The final step checks the tag: any change of key, name, nonce, ciphertext or tag fails here.
  ok = ok && EVP_DecryptFinal_ex(context.get(), bytesOf(plaintext) + total, &length) == 1;
  // The buffer already holds decrypted bytes here, but they are unverified, so none of them are
  // handed out.
  if (!ok) return std::nullopt;
  total += length;
  plaintext.resize(static_cast<std::size_t>(total));
  return plaintext;
}

// Works on its own copy and replaces the values in place; plain fields and the keys of the
// encrypted values stay readable. Sealing an already sealed record would add a second layer that
// one openRecord does not remove.
SyncRecord SyncRecordCipher::sealRecord(SyncRecord record) const {
  const std::string& name = record.recordID().recordName;
  for (auto& [key, value] : record.encryptedValues()) value = seal(value, name);
  return record;
}

std::optional<SyncRecord> SyncRecordCipher::openRecord(SyncRecord record) const {
  const std::string& name = record.recordID().recordName;
  for (auto& [key, value] : record.encryptedValues()) {
    auto opened = open(value, name);
    // Values opened so far exist only in this local copy and are dropped with it, so a caller does
    // not see a half-opened record.
    if (!opened) return std::nullopt;
    value = std::move(*opened);
  }
  return record;
}

}  // namespace lw
