#pragma once
// 128-bit identifiers in the 36-character hyphenated form, written upper-case, read in either case.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lw {

class Uuid {
 public:
  Uuid() = default;  // the nil id, all zero
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  static Uuid random();  // version 4
  static std::optional<Uuid> parse(std::string_view text);

  std::string str() const;  // upper-case, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
  std::string lowerStr() const;
  bool isNil() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  auto operator<=>(const Uuid&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace lw

template <>
struct std::hash<lw::Uuid> {
  std::size_t operator()(const lw::Uuid& id) const noexcept;
};
