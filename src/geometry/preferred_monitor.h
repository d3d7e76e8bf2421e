#pragma once
// The one reader of a preferred-monitor label's number, below every folder that places windows.

#include <optional>
#include <string_view>

namespace lw {

// Whether white space (not line breaks) around the number still reads as the number ("Monitor " +
// " 2 "). Only the conflict scan's monitor number allows it; finding a label's display does not.
enum class MonitorNumberSpaces { refused, trimmed };

// The display number a preferred-monitor label names: "Monitor " and " (Main)" are removed and the
// rest read as a signed decimal; no value when it is not one.
std::optional<long long> preferredMonitorNumber(std::string_view label,
                                                MonitorNumberSpaces spaces = MonitorNumberSpaces::refused);

}  // namespace lw
