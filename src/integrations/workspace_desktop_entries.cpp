/*
 * Keeps the launcher entries in the applications folder in step with a given workspace list.
 * update() renders each workspace's entry, compares it with what is on disk and writes only the
 * ones that differ. It then sweeps the folder for entries with this class's prefix that the list
 * did not account for. Removing everything is that same sweep with an empty list, so both share
 * one deletion path.
 */
#include "integrations/workspace_desktop_entries.h"

#include <set>
#include <system_error>

#include "base/files.h"
#include "base/log.h"
#include "model/browser_profile.h"
#include "platform/apps/desktop_entry.h"
#include "platform/apps/desktop_entry_text.h"

namespace lw {

std::string WorkspaceDesktopEntries::fileName(const BrowserProfile& workspace) {
  return std::string(kPrefix) + workspace.id.str() + ".desktop";
}

std::string WorkspaceDesktopEntries::entryFor(const BrowserProfile& workspace) const {
  std::string icon = "larchwise";
  // The themed name stays unless the workspace has a symbol and the lookup answers with a path.
  // The lookup itself is tested first because calling an empty std::function throws.
  if (iconFile && !workspace.iconSymbol.empty())
    if (auto file = iconFile(workspace.iconSymbol)) icon = file->string();
  const std::string name = workspace.name.empty() ? "Untitled workspace" : workspace.name;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.4\n"
         "Name=" +
         apps::desktopEntryString(name) +
         "\n"
         "GenericName=Larchwise workspace\n"
         "Comment=Open the workspace \xE2\x80\x9C" +
         apps::desktopEntryString(name) +
         "\xE2\x80\x9D with Larchwise\n"
         "Icon=" +
         apps::desktopEntryString(icon) +
         "\n"
         "Exec=" +
         apps::quoteExecArgument(executable) + " " +
         apps::quoteExecArgument("larchwise://activate?id=" + workspace.id.str()) +
         "\n"
         "Terminal=false\n"
         "Categories=Utility;\n"
         "Keywords=workspace;larchwise;\n";
}

std::size_t WorkspaceDesktopEntries::update(const std::vector<BrowserProfile>& workspaces) const {
  // Without this, an empty folder joined with a name would give a path relative to the working
  // directory.
  if (applicationsFolder.empty()) return 0;
  std::size_t changed = 0;
  std::set<std::string> kept;
  for (const auto& workspace : workspaces) {
    const std::string name = fileName(workspace);
    // Recorded before the write is tried, so a failed write does not make the sweep below delete
    // the entry that is already there.
    kept.insert(name);
    const std::string text = entryFor(workspace);
    const auto path = applicationsFolder / name;
    // An entry names the workspace: private to the user, like the workspaces themselves. One an older
    // version left open to others is written again.
    std::error_code ec;
    const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    // A file that cannot be read here counts as different and goes on to be written.
    if (auto existing = files::readWholeFile(path, 64 * 1024, files::Symlinks::refuse);
        existing && existing.value() == text &&
        (std::filesystem::symlink_status(path, ec).permissions() & others) == std::filesystem::perms::none)
      continue;
    if (auto written = files::writeAtomically(path, text, {.mode = files::kPrivateMode}); !written) {
      log::line("❌ Launcher entries: could not write " + name + ": " + written.error().message);
      continue;
    }
    ++changed;
  }
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty loop instead of an exception.
  for (const auto& file : std::filesystem::directory_iterator(applicationsFolder, ec)) {
    const std::string name = file.path().filename().string();
    // The folder is shared with other applications, so both ends of the name must match.
    // "editor.desktop" stays, while "larchwise-workspace-7.desktop" goes once no listed workspace
    // has the id 7.
    if (name.rfind(kPrefix, 0) != 0 || !name.ends_with(".desktop") || kept.contains(name)) continue;
    files::removeFile(file.path());
    ++changed;
  }
  if (changed) log::line("✅ Launcher entries: " + std::to_string(changed) + " written or removed");
  return changed;
}

std::size_t WorkspaceDesktopEntries::removeAll() const { return applicationsFolder.empty() ? 0 : update({}); }

}  // namespace lw
