/*
 * Fills a temporary root with desktop files and executables and describes its folders the way the
 * application index expects them. Failed writes throw, so a test stops instead of running on an
 * incomplete tree.
 */
#include "support/app_tree.h"

#include <stdexcept>
#include <string>

namespace lw::testing {

namespace fs = std::filesystem;

// The folders exist from the start, so a tree without applications is empty rather than missing
// its folders.
AppTree::AppTree() {
  fs::create_directories(userApplications());
  fs::create_directories(systemApplications());
  fs::create_directories(root() / "usr/bin");
}

apps::ApplicationFolders AppTree::folders() const {
  return apps::ApplicationFolders::fromXdg(dirs(), {root() / "usr/bin"});
}

fs::path AppTree::writeDesktopFile(const fs::path& folder, std::string_view relative, std::string_view body) const {
  // The relative part must not begin with a slash, since joining an absolute path would discard
  // the folder.
  fs::path path = folder / relative;
  if (!files::writeAtomically(path, body)) throw std::runtime_error("cannot write " + path.string());
  return path;
}

fs::path AppTree::writeApp(const fs::path& folder, std::string_view relative, std::string_view name,
                           std::string_view exec, std::string_view icon) const {
  std::string body =
      "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + std::string(exec) + "\n";
  // Without an icon the key is left out entirely, not written empty.
  if (!icon.empty()) body += "Icon=" + std::string(icon) + "\n";
  return writeDesktopFile(folder, relative, body);
}

fs::path AppTree::writeExecutable(std::string_view absolutePath) const {
  // relative_path drops the leading slash; joined as it is, "/usr/bin/firefox" would replace the
  // root and point at the real system.
  fs::path path = root() / fs::path(absolutePath).relative_path();
  files::WriteOptions options;
  options.mode = 0755;
  if (!files::writeAtomically(path, "#!/bin/sh\n", options)) throw std::runtime_error("cannot write " + path.string());
  // Sets the bits 0755 explicitly on the finished file, so they hold whatever the process's umask
  // is.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return path;
}

}  // namespace lw::testing
