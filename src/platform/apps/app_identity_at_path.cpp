/*
 * Works out which application a stored path stands for: a desktop file by its entry's id, any
 * other regular file through the executable table.
 */
#include "platform/apps/app_identity_at_path.h"

#include <filesystem>

#include "platform/apps/app_identity.h"
#include "platform/apps/desktop_entry.h"

namespace lw::apps {

std::optional<std::string> appIdentityAtPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::filesystem::path p(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  if (p.extension() == ".desktop") {
    auto entry = readDesktopEntry(p, p.filename().string());
    if (!entry) return std::nullopt;
    return appIdentityForAppId(entry->appId());
  }
  if (auto known = appIdentityForExecutable(p.string())) return std::string(*known);
  // The path as given goes first, since a link's own name may be listed. After that its target is
  // tried, so a link to /opt/google/chrome/chrome is recognised.
  auto resolved = std::filesystem::canonical(p, ec);
  if (ec) return std::nullopt;
  if (auto known = appIdentityForExecutable(resolved.string())) return std::string(*known);
  return std::nullopt;
}

}  // namespace lw::apps
