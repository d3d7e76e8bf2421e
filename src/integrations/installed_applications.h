#pragma once
// The installed applications as fresh workspace entries, for the pickers that add them: one entry
// a desktop file of the shared application index (NoDisplay ones left out), in the user's name
// order. Synchronous and read-only, so a picker runs it off the main thread.

#include <string>
#include <unordered_set>
#include <vector>

#include "model/application_info.h"

namespace lw {

namespace apps {
struct ApplicationFolders;
struct DesktopEntry;
}  // namespace apps

// A new entry for an installed application: a fresh id, enabled, no options, no arrangement,
// "Any Monitor", no Desktop, no saved window state.
ApplicationInfo makeInstalledApplicationInfo(std::string name, std::string path);

// One fresh entry for each entry not marked NoDisplay whose path `seen` does not hold yet, in
// the entries' order; the paths taken are added to `seen`.
std::vector<ApplicationInfo> makeAppInfosFromEntries(const std::vector<apps::DesktopEntry>& entries,
                                                     std::unordered_set<std::string>& seen);

// Stable, by name in the current locale's order with letter case ignored.
void sortAppInfosByName(std::vector<ApplicationInfo>& apps);

// The applications of the folders' desktop files, sorted by name. Every call makes new ids.
std::vector<ApplicationInfo> loadInstalledApplications(const apps::ApplicationFolders& folders);

}  // namespace lw
