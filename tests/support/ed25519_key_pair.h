#pragma once
// A fresh Ed25519 key pair made with OpenSSL, for signing test feeds.

#include <string>
#include <string_view>

namespace lw::testing {

struct Ed25519KeyPair {
  static Ed25519KeyPair generate();

  std::string publicKeyBase64() const;
  // The base64 text of a signature over `message`, as a feed's .sig file holds it.
  std::string signBase64(std::string_view message) const;

  std::string rawPrivate;  // 32 bytes
  std::string rawPublic;   // 32 bytes
};

}  // namespace lw::testing
