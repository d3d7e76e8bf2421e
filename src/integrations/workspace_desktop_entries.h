#pragma once
// Launchers find what they can start through desktop entries: each workspace gets one in the
// user's applications folder, "larchwise-workspace-<id>.desktop", whose command activates it through
// the application's URL scheme. They follow the workspace list and go when the integration is
// switched off.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw {

struct BrowserProfile;

struct WorkspaceDesktopEntries {
  std::filesystem::path applicationsFolder;  // $XDG_DATA_HOME/applications
  // The command's first word: "larchwise", or the running executable's path when that is not it.
  std::string executable = "larchwise";
  // The icon file of a workspace's symbol; none gives the application's own icon.
  std::function<std::optional<std::filesystem::path>(const std::string& symbol)> iconFile;

  static constexpr const char* kPrefix = "larchwise-workspace-";
  static std::string fileName(const BrowserProfile& workspace);

  // The entry's text.
  std::string entryFor(const BrowserProfile& workspace) const;
  // Writes the entry of every workspace whose file differs, and removes the entries of workspaces
  // no longer in the list. Answers how many files it wrote or removed.
  std::size_t update(const std::vector<BrowserProfile>& workspaces) const;
  // Removes every workspace entry.
  std::size_t removeAll() const;
};

}  // namespace lw
