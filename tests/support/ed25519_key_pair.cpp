/*
 * Makes Ed25519 keys through OpenSSL and keeps them as raw bytes, so a pair is a plain value that
 * can be copied. Signing rebuilds an OpenSSL key from the private bytes on each call. A failing
 * OpenSSL call ends in an exception rather than an empty result.
 */
#include "support/ed25519_key_pair.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "base/base64.h"

namespace lw::testing {
namespace {
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::string raw(EVP_PKEY* key, bool isPrivate) {
  std::string out(32, '\0');
  std::size_t length = out.size();
  // `length` goes in as the room in the buffer and comes back as the bytes written, hence the
  // second check against 32.
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  const int ok =
      isPrivate ? EVP_PKEY_get_raw_private_key(key, bytes, &length) : EVP_PKEY_get_raw_public_key(key, bytes, &length);
  if (ok != 1 || length != 32) throw std::runtime_error("raw key");
  return out;
}
}  // namespace

Ed25519KeyPair Ed25519KeyPair::generate() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  if (!key) throw std::runtime_error("keygen");
  return {raw(key.get(), true), raw(key.get(), false)};
}

std::string Ed25519KeyPair::publicKeyBase64() const { return base64::encode(rawPublic); }

std::string Ed25519KeyPair::signBase64(std::string_view message) const {
  KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const unsigned char*>(rawPrivate.data()), rawPrivate.size()),
             &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // The null checks come first, so OpenSSL never gets a missing key or context. The digest stays
  // null because Ed25519 hashes the message itself and signs it in one call.
  if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
    throw std::runtime_error("sign");
  return base64::encode(signature) + "\n";
}

}  // namespace lw::testing
