/*
 * Hashes bytes with OpenSSL's one-shot digest call, throwing on failure, and can spell the result
 * as text.
 */
#include "base/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lw {

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  std::array<std::uint8_t, 32> out{};
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != out.size())
    throw std::runtime_error("SHA-256 digest failed");
  return out;
}

std::string sha256Hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  auto digest = sha256(bytes);
  std::string out;
  out.reserve(64);
  for (auto b : digest) {
    // The high half goes first, so byte 0x0A becomes "0a", always two digits.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0xF]);
  }
  return out;
}

}  // namespace lw
