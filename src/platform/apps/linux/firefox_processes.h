#pragma once
// Running Firefox applications, as the bridge counts them: one per main process of this user.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lw::platform {

// Reads a /proc-style folder. Firefox's content, fork-server and other helper processes run the
// same executable with a marker argument; they are not applications and are left out.
std::vector<std::int32_t> runningFirefoxMainProcesses(const std::filesystem::path& procRoot);

}  // namespace lw::platform
