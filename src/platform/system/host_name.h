#pragma once
// This machine's host name as the system reports it.

#include <optional>
#include <string>

namespace lw::platform {

// The raw bytes before the first zero byte; none when the system call fails.
std::optional<std::string> hostName();

}  // namespace lw::platform
