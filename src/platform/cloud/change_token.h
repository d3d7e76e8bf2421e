#pragma once
// A server's change token as "<prefix><incarnation>:<change number>": the zone it was issued for and
// the last change it has seen. Each server has its own prefix, so a foreign token reads as none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lw::platform {

struct ChangeToken {
  std::int64_t incarnation = 0;
  std::int64_t changeNumber = 0;
};

std::string writeChangeToken(std::string_view prefix, std::int64_t incarnation, std::int64_t changeNumber);
// None for another prefix or anything but two whole numbers.
std::optional<ChangeToken> readChangeToken(std::string_view prefix, const std::string& bytes);

}  // namespace lw::platform
