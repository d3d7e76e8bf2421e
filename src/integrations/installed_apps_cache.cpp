/*
 * Resolves an application identity to its desktop file and remembers the answer, including that
 * nothing was found. Answers stay for the cache's lifetime, so a later installation is not noticed
 * by the same object. The map has no lock, so calls must not overlap.
 */
#include "integrations/installed_apps_cache.h"

#include "integrations/app_presets.h"
#include "integrations/installed_applications.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/application_index.h"

namespace lw {

std::optional<std::string> installedApplicationPath(const apps::ApplicationIndex& index, std::string_view appIdentity) {
  if (appIdentity.empty()) return std::nullopt;
  std::vector<std::string> candidates;
  // Order decides: the well-known ids are tried first, then the identifier and its preset's ids,
  // and the first one in the index wins. A repeated id just costs another search.
  if (const auto* known = apps::wellKnownApp(appIdentity))
    for (auto id : known->appIds) candidates.emplace_back(id);
  for (auto& id : applicationIdentities(appIdentity)) candidates.push_back(std::move(id));
  for (const auto& id : candidates)
    if (const auto* entry = index.find(id)) return entry->path.string();
  return std::nullopt;
}

void InstalledAppsCache::prefetch(const std::vector<std::string>& appIdentities) {
  for (const auto& id : appIdentities)
    if (!urlCache_.contains(id)) urlCache_[id] = lookup_(id);
}

std::optional<std::string> InstalledAppsCache::appURL(const std::string& appIdentity) {
  if (auto it = urlCache_.find(appIdentity); it != urlCache_.end()) return it->second;
  // The lookup runs before the map slot is made, so one that throws leaves no empty entry to be
  // read as "not installed".
  return urlCache_[appIdentity] = lookup_(appIdentity);
}

std::optional<ApplicationInfo> InstalledAppsCache::makeApplicationInfo(const std::string& appIdentity,
                                                                       const std::string& displayName) {
  auto path = appURL(appIdentity);
  if (!path) return std::nullopt;
  // The presets are applications that open links, none a terminal: no "Startup Command".
  return makeInstalledApplicationInfo(displayName, *path);
}

}  // namespace lw
