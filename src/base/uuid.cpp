/*
 * Makes, reads and prints 128-bit identifiers, keeping the 16 bytes in the order their digits
 * appear in the text. Parsing accepts only the hyphenated layout that formatting writes, so bytes
 * survive a round trip through text in either case.
 */
#include "base/uuid.h"

#include <random>

namespace lw {

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string format(const std::array<std::uint8_t, 16>& b, const char* digits) {
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens before these bytes land at text offsets 8, 13, 18 and 23, where parse expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[b[i] >> 4]);
    out.push_back(digits[b[i] & 0xF]);
  }
  return out;
}
}  // namespace

Uuid Uuid::random() {
  // Each thread has its own engine, so concurrent callers need no lock.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::array<std::uint8_t, 16> b{};
  for (std::size_t i = 0; i < 16; i += 8) {
    std::uint64_t r = engine();
    for (std::size_t k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  // Stamps the version digit: 0xAB becomes 0x4B. The next line sets the variant bits, making byte
  // 8 start with 8, 9, A or B.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> b{};
  std::size_t byte = 0;
  for (std::size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int hi = hexValue(text[i]);
    // Pairs never straddle a hyphen and the last begins at 34, so i + 1 stays in range.
    int lo = hexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[byte++] = static_cast<std::uint8_t>(hi << 4 | lo);
    i += 2;
  }
  return Uuid(b);
}

std::string Uuid::str() const { return format(bytes_, "0123456789ABCDEF"); }
std::string Uuid::lowerStr() const { return format(bytes_, "0123456789abcdef"); }

bool Uuid::isNil() const {
  for (auto v : bytes_)
    if (v != 0) return false;
  return true;
}

}  // namespace lw

std::size_t std::hash<lw::Uuid>::operator()(const lw::Uuid& id) const noexcept {
  std::size_t h = 1469598103934665603ULL;
  for (auto v : id.bytes()) h = (h ^ v) * 1099511628211ULL;
  return h;
}
