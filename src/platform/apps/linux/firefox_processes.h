#pragma once
// Running Firefox applications, as the bridge counts them: one per main process of this user.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lw::platform {

// Reads a /proc-style folder. Firefox's content, fork-server and other helper processes run the
// same executable with a marker argument; they are not applications and are left out. Given an X
// display, only the processes started for that display count: a Firefox of another session on
// another display is not one of this desktop's.
std::vector<std::int32_t> runningFirefoxMainProcesses(const std::filesystem::path& procRoot,
                                                      const std::optional<std::string>& display = std::nullopt);

// Whether two X display names ("host:number.screen") name the same display; the local forms
// (no host, "unix", "localhost") are one, and the screen does not matter.
bool sameXDisplay(const std::string& a, const std::string& b);

}  // namespace lw::platform
