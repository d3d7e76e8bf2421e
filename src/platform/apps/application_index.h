#pragma once
// Installed applications, from the desktop files in the XDG applications folders.
//
// A desktop-file id is the file's path below its applications folder with "/" turned into "-"
// ("kde4/foo.desktop" is "kde4-foo.desktop"). When several folders hold the same id, the first
// folder in precedence order (the user's own folder first) wins, and a Hidden entry there hides the
// id altogether. An entry whose TryExec names no executable file is not installed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/apps/desktop_entry.h"

namespace lw::files {
struct XdgDirs;
}

namespace lw::apps {

struct ApplicationFolders {
  // Applications folders in precedence order, e.g. ~/.local/share/applications, then
  // /usr/local/share/applications, /usr/share/applications.
  std::vector<std::filesystem::path> applications;
  // Where a program named without a folder is looked for ($PATH).
  std::vector<std::filesystem::path> executableSearchPath;
  // POSIX locale name for localised names; empty for the unlocalised ones.
  std::string locale;

  // The "applications" folders of the XDG data folders, the data home first.
  static ApplicationFolders fromXdg(const files::XdgDirs& dirs, std::vector<std::filesystem::path> searchPath = {},
                                    std::string locale = {});
  // The process environment: XDG variables, PATH, and LC_ALL / LC_MESSAGES / LANG.
  static ApplicationFolders fromEnvironment();
};

// The executable file a program stands for: an absolute path as it is, a bare name looked up in the
// search path. Nothing when there is no such executable regular file.
std::optional<std::filesystem::path> findExecutable(std::string_view program,
                                                    const std::vector<std::filesystem::path>& searchPath);

// The effective entry of one desktop-file id ("firefox.desktop"; the ".desktop" may be left off).
// Reads only the files that can hold that id.
std::optional<DesktopEntry> findDesktopEntry(const ApplicationFolders& folders, std::string_view desktopId);

// The executable that an entry starts: its Exec program resolved on the search path.
std::optional<std::filesystem::path> entryExecutable(const DesktopEntry& entry,
                                                     const std::vector<std::filesystem::path>& searchPath);

// The command an entry starts, before any arguments of the caller's: the resolved program alone;
// or, when the program is a sandbox launcher ("flatpak", "snap") or "env", everything before the
// first field code or file-forwarding marker, so "flatpak run … com.google.Chrome" stays whole.
// Nothing when the program is missing.
std::optional<std::vector<std::string>> entryCommand(const DesktopEntry& entry,
                                                     const std::vector<std::filesystem::path>& searchPath);

class ApplicationIndex {
 public:
  ApplicationIndex() = default;

  // Reads every desktop file of the folders once. A folder that exists but cannot be listed is
  // said in a line ("Error loading applications from <folder>: <error>"); a missing one is not.
  static ApplicationIndex scan(const ApplicationFolders& folders);

  // The installed applications (Hidden and failed-TryExec entries left out), ordered by id.
  const std::vector<DesktopEntry>& entries() const { return entries_; }

  // By desktop-file id, with or without ".desktop".
  const DesktopEntry* find(std::string_view desktopId) const;
  // By StartupWMClass, exactly; the first entry in id order wins.
  const DesktopEntry* findByStartupWMClass(std::string_view wmClass) const;

 private:
  std::vector<DesktopEntry> entries_;
};

}  // namespace lw::apps
