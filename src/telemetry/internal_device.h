#pragma once
// The maker's own machines: crash reports are dropped and usage analytics is not configured there.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace lw {

class Settings;

// The first rule that holds decides: anything at the marker path (default: ".larchwise-internal"
// in `home`); the user default "analytics_internal_device"; "LARCHWISE_INTERNAL_DEVICE" being
// exactly "1" or "true" in any case. Otherwise not internal.
bool isInternalDevice(const Settings& defaults, const std::optional<std::filesystem::path>& markerFile,
                      const std::filesystem::path& home, const std::map<std::string, std::string>& environment);

}  // namespace lw
