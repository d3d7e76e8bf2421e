#pragma once
// The one reader of a preferred-monitor label's number, below every folder that places windows.

#include <optional>
#include <string_view>

namespace lw {

// The display number a preferred-monitor label names: "Monitor " and " (Main)" are removed and the
// rest read as a signed decimal; no value when it is not one.
std::optional<long long> preferredMonitorNumber(std::string_view label);

}  // namespace lw
