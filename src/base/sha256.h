#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// Lower-case hexadecimal text of the digest.
std::string sha256Hex(std::string_view bytes);

}  // namespace lw
