/*
 * Versions are cut at their dots and handled one part at a time, and the same number parsing
 * serves both the validity check and the comparison.
 */
#include "platform/updates/update_backend.h"

#include <cctype>
#include <cstdint>

namespace lw {

namespace {

std::string_view part(std::string_view text, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return {};
    text.remove_prefix(dot + 1);
  }
  return text.substr(0, text.find('.'));
}

std::size_t partCount(std::string_view text) {
  std::size_t count = 1;
  for (char c : text) count += c == '.';
  return count;
}

std::optional<std::uint64_t> number(std::string_view text) {
  // An empty part counts as 0, which makes "1.2" equal "1.2.0": the missing third part reads as 0.
  // The limit of 18 digits keeps the sum below within 64 bits.
  if (text.empty() || text.size() > 18) return text.empty() ? std::optional<std::uint64_t>(0) : std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

bool isNumericVersion(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0, parts = partCount(text); i < parts; ++i) {
    const auto digits = part(text, i);
    // The parser takes an empty part as 0, so "1..2" must be turned away here.
    if (digits.empty() || !number(digits)) return false;
  }
  return true;
}

int compareVersions(std::string_view a, std::string_view b) {
  const std::size_t parts = std::max(partCount(a), partCount(b));
  for (std::size_t i = 0; i < parts; ++i) {
    const auto x = part(a, i);
    const auto y = part(b, i);
    const auto nx = number(x);
    const auto ny = number(y);
    // "1.x" against "1.2" falls to the text branch, where "x" sorts after "2" and the result is 1.
    if (nx && ny) {
      if (*nx != *ny) return *nx < *ny ? -1 : 1;
    } else if (const int c = x.compare(y); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  return 0;
}

}  // namespace lw
