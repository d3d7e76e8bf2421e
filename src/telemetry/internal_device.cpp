/*
 * Decides whether a machine counts as internal by trying a marker path, a stored setting and an
 * environment variable in turn.
 */
#include "telemetry/internal_device.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/settings.h"

namespace lw {

bool isInternalDevice(const Settings& defaults, const std::optional<std::filesystem::path>& markerFile,
                      const std::filesystem::path& home, const std::map<std::string, std::string>& environment) {
  const auto marker = markerFile.value_or(home / ".larchwise-internal");
  // The error_code overload does not throw; a lookup that fails, as on a denied folder, falls
  // through to the next rule.
  std::error_code ec;
  // symlink_status: a dangling link still counts as something at the path.
  if (std::filesystem::symlink_status(marker, ec).type() != std::filesystem::file_type::not_found && !ec) return true;
  if (defaults.boolValue("analytics_internal_device")) return true;
  auto it = environment.find("LARCHWISE_INTERNAL_DEVICE");
  if (it == environment.end()) return false;
  std::string lower = it->second;
  // tolower is undefined for negative char values, hence the unsigned char parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return it->second == "1" || lower == "true";
}

}  // namespace lw
