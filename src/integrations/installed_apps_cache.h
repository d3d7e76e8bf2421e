#pragma once
// Where installed applications live, by application identity, looked up once per identifier while the
// deep-link picker is shown.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct ApplicationInfo;

namespace apps {
class ApplicationIndex;
}

// The desktop file of the installed application with this identity: a preset's desktop-file ids,
// a well-known application's ids, or the identifier taken as a desktop-file id. Nothing when none
// is installed.
std::optional<std::string> installedApplicationPath(const apps::ApplicationIndex& index, std::string_view appIdentity);

class InstalledAppsCache {
 public:
  using Lookup = std::function<std::optional<std::string>(const std::string& appIdentity)>;
  explicit InstalledAppsCache(Lookup lookup) : lookup_(std::move(lookup)) {}

  // Looks up every identifier not looked up yet.
  void prefetch(const std::vector<std::string>& appIdentities);
  // The stored answer (a missing application included), else a lookup that is then stored.
  std::optional<std::string> appURL(const std::string& appIdentity);
  // A new enabled workspace entry for the installed application, named `displayName`; nothing when
  // it is not installed.
  std::optional<ApplicationInfo> makeApplicationInfo(const std::string& appIdentity, const std::string& displayName);

 private:
  Lookup lookup_;
  std::map<std::string, std::optional<std::string>> urlCache_;
};

}  // namespace lw
