#pragma once
// A temporary file-system tree with the XDG layout, for tests of installed applications:
// desktop files in the user's and the system's applications folders, executables under the root.

#include <filesystem>
#include <string_view>

#include "base/files.h"
#include "platform/apps/application_index.h"

namespace lw::testing {

class AppTree {
 public:
  AppTree();

  const std::filesystem::path& root() const { return dir_.path(); }
  files::XdgDirs dirs() const { return files::XdgDirs::underRoot(root()); }
  // The tree's applications folders, and root/usr/bin as the search path.
  apps::ApplicationFolders folders() const;

  std::filesystem::path userApplications() const { return dirs().dataHome / "applications"; }
  std::filesystem::path systemApplications() const { return root() / "usr/share/applications"; }

  // Writes a desktop file below an applications folder ("kde4/foo.desktop" nests).
  std::filesystem::path writeDesktopFile(const std::filesystem::path& folder, std::string_view relative,
                                         std::string_view body) const;
  // A minimal application entry: Name, Exec and, when given, Icon.
  std::filesystem::path writeApp(const std::filesystem::path& folder, std::string_view relative, std::string_view name,
                                 std::string_view exec, std::string_view icon = {}) const;
  // An executable file at an absolute path taken below the root ("/usr/bin/firefox").
  std::filesystem::path writeExecutable(std::string_view absolutePath) const;

 private:
  files::TemporaryDirectory dir_{"larchwise-apps"};
};

}  // namespace lw::testing
