#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lw::base64 {

std::string encode(std::string_view bytes);
// Standard alphabet with padding; nullopt on any other character or a bad length.
std::optional<std::string> decode(std::string_view text);

}  // namespace lw::base64
