/*
 * Turns a sync key into a JSON text that its passphrase opens again. wrap draws a salt, derives a
 * key from the passphrase with scrypt and seals the sync key under it with SyncRecordCipher;
 * unwrap takes cost and salt from the text, derives the same key and opens the seal. Both put the
 * cost through the same check before deriving. An unusable cost makes wrap throw, while unwrap
 * answers none.
 */
#include "platform/cloud/sync_key_wrap.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "base/base64.h"
#include "base/json.h"
#include "platform/cloud/sync_record_cipher.h"

namespace lw {

namespace {

// Bound into the seal: a wrapped key opens only as a wrapped key.
constexpr const char* kWrapContext = "larchwise sync key";
constexpr std::size_t kSaltSize = 16;
// Costs above these are refused: a stored value must not make this computer spend unbounded memory
// or time.
constexpr std::uint64_t kLargestMemory = 512ull << 20;  // 128 · r · n bytes
constexpr std::uint64_t kLargestWork = 1ull << 23;      // n · r · p
constexpr std::uint64_t kLargestP = 16;

bool isAcceptable(const SyncKeyWrap::Cost& cost) {
  auto [n, r, p] = cost;
  // scrypt needs n to be a power of two above 1: 12 & 11 leaves 8 and is refused, 16 & 15 leaves 0
  // and passes.
  if (n < 2 || (n & (n - 1)) != 0 || r < 1 || p < 1 || p > kLargestP) return false;
  // Dividing the limit, rather than multiplying the counts, keeps huge stored numbers from
  // overflowing 64 bits. With n = 2^18, r may be at most 2^22 / 2^18 = 16, and the product n * r
  // below stays within 2^22.
  if (n > kLargestMemory / 128 || r > kLargestMemory / 128 / n) return false;
  return n * r <= kLargestWork / p;
}

std::optional<std::string> deriveWrapKey(const std::string& passphrase, const std::string& salt, std::uint64_t n,
                                         std::uint64_t r, std::uint64_t p) {
  std::string key(SyncRecordCipher::kKeySize, '\0');
  // scrypt refuses to run when it needs more than this limit, and OpenSSL's default is too low for
  // kCost, which takes 256 MiB for n = 2^18, r = 8.
  std::uint64_t memory = 128 * r * n + 128 * r * p + (1u << 20);
  if (EVP_PBE_scrypt(passphrase.data(), passphrase.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                     salt.size(), n, r, p, memory, reinterpret_cast<unsigned char*>(key.data()), key.size()) != 1)
    return std::nullopt;
  return key;
}

}  // namespace

bool SyncKeyWrap::isLongEnough(const std::string& passphrase) {
  std::size_t first = passphrase.find_first_not_of(" \t\n");
  std::size_t last = passphrase.find_last_not_of(" \t\n");
  if (first == std::string::npos) return false;
  std::size_t characters = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so "é" (C3 A9) counts once. Blanks between
  // words count; those at either end do not.
  for (std::size_t i = first; i <= last; ++i)
    if ((static_cast<unsigned char>(passphrase[i]) & 0xC0) != 0x80) ++characters;
  return characters >= kMinimumPassphraseLength;
}

std::string SyncKeyWrap::wrap(const std::string& key, const std::string& passphrase, Cost cost) {
  if (!isAcceptable(cost)) throw std::invalid_argument("an unusable passphrase cost");
  std::string salt(kSaltSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("no random bytes for a salt");
  auto wrapKey = deriveWrapKey(passphrase, salt, cost.n, cost.r, cost.p);
  if (!wrapKey) throw std::runtime_error("deriving the passphrase key failed");
  json::Json out = json::Json::object();
  out["kdf"] = "scrypt";
  out["n"] = cost.n;
  out["r"] = cost.r;
  out["p"] = cost.p;
  out["salt"] = base64::encode(salt);
  out["sealed"] = base64::encode(SyncRecordCipher(*wrapKey).seal(key, kWrapContext));
  return out.dump();
}

std::optional<std::string> SyncKeyWrap::unwrap(const std::string& stored, const std::string& passphrase) {
  auto cost = costOf(stored);
  // The cost comes from the stored text, so it is checked before any memory or time is spent on
  // it. costOf has also checked the form, which is why the fields below are read without further
  // tests.
  if (!cost || !isAcceptable(*cost)) return std::nullopt;
  json::Json in = json::Json::parse(stored);
  auto salt = base64::decode(in["salt"].get<std::string>());
  auto sealed = base64::decode(in["sealed"].get<std::string>());
  if (!salt || !sealed) return std::nullopt;
  auto wrapKey = deriveWrapKey(passphrase, *salt, cost->n, cost->r, cost->p);
  if (!wrapKey) return std::nullopt;
  auto key = SyncRecordCipher(*wrapKey).open(*sealed, kWrapContext);
  if (!key || key->size() != SyncRecordCipher::kKeySize) return std::nullopt;
  return key;
}

bool SyncKeyWrap::isWrapped(const std::string& stored) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which is no object
  // and so answers false.
  json::Json in = json::Json::parse(stored, nullptr, false);
  if (!in.is_object()) return false;
  auto isCount = [&](const char* key) { return in.contains(key) && in[key].is_number_unsigned(); };
  auto isText = [&](const char* key) { return in.contains(key) && in[key].is_string(); };
  return in.contains("kdf") && in["kdf"] == "scrypt" && isCount("n") && isCount("r") && isCount("p") &&
         isText("salt") && isText("sealed");
}

std::optional<SyncKeyWrap::Cost> SyncKeyWrap::costOf(const std::string& stored) {
  if (!isWrapped(stored)) return std::nullopt;
  json::Json in = json::Json::parse(stored);
  return Cost{in["n"].get<std::uint64_t>(), in["r"].get<std::uint64_t>(), in["p"].get<std::uint64_t>()};
}

}  // namespace lw
