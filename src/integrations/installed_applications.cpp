/*
 * Turns the desktop files of an application index into workspace entries. A scan supplies the
 * entries, hidden and repeated ones are dropped, and the rest are sorted by name.
 */
#include "integrations/installed_applications.h"

#include <algorithm>

#include "model/unicode_text.h"
#include "platform/apps/application_index.h"

namespace lw {

ApplicationInfo makeInstalledApplicationInfo(std::string name, std::string path) {
  ApplicationInfo app;
  app.id = Uuid::random();
  app.name = std::move(name);
  app.path = std::move(path);
  app.isEnabled = true;
  app.windowArrangement = WindowArrangement::none;
  app.preferredMonitor = std::string(kAnyMonitor);
  return app;
}

std::vector<ApplicationInfo> makeAppInfosFromEntries(const std::vector<apps::DesktopEntry>& entries,
                                                     std::unordered_set<std::string>& seen) {
  std::vector<ApplicationInfo> out;
  for (const auto& entry : entries) {
    // Skipped before the insert, so a hidden entry does not claim its path in `seen`.
    if (entry.noDisplay) continue;
    std::string path = entry.path.string();
    // The insert both tests and records the path: the first entry for it wins, and a caller
    // passing the same set again gets just the new ones.
    if (!seen.insert(path).second) continue;
    out.push_back(makeInstalledApplicationInfo(entry.name, std::move(path)));
  }
  return out;
}

void sortAppInfosByName(std::vector<ApplicationInfo>& apps) {
  // Stable, so names that compare equal, such as "Files" and "files", keep the index's order.
  std::stable_sort(apps.begin(), apps.end(), [](const ApplicationInfo& a, const ApplicationInfo& b) {
    return unicode::localizedCaseInsensitiveLess(a.name, b.name);
  });
}

std::vector<ApplicationInfo> loadInstalledApplications(const apps::ApplicationFolders& folders) {
  std::unordered_set<std::string> seen;
  auto out = makeAppInfosFromEntries(apps::ApplicationIndex::scan(folders).entries(), seen);
  sortAppInfosByName(out);
  return out;
}

}  // namespace lw
