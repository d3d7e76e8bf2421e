/*
 * Talks to the session's file manager by running dbus-send, and falls back to xdg-open when a
 * request to show something fails. revealFile and showFolders post their work to the worker and
 * return, while openFolderWindows runs its commands on the calling thread and blocks until they
 * finish. It first asks who owns the FileManager1 name, then reads the windows, and finally checks
 * them against the window list when a window system was given.
 */
#include <algorithm>
#include <cstdlib>

#include "base/executor.h"
#include "base/log.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/process_runner.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

// dbus-send gives up after its own 5 s reply timeout; the limit only guards against a hang.
constexpr Seconds kDbusLimit{10.0};

class DesktopFileManager final : public FileManager {
 public:
  DesktopFileManager(platform::ProcessRunner& runner, Executor& worker, const platform::WindowSystem* windows)
      : runner_(runner), worker_(worker), windows_(windows) {}

  void revealFile(const std::filesystem::path& file) override {
    // The task captures the runner's address and a copy of the path, not this object, so it may
    // still run after the file manager is gone; the runner has to outlive it.
    worker_.post([runner = &runner_, file] {
      if (runner->run(showItemsCommand(file), {}, kDbusLimit).succeeded()) return;
      openWithHandler(*runner, openFolderCommand(file), file.filename().string());
    });
  }

  std::optional<OpenFolderWindows> openFolderWindows() override {
    OpenFolderWindows open;
    auto owner = runner_.run(fileManagerOwnerCommand(), {}, kDbusLimit);
    if (!owner.succeeded()) {
      // Nobody owns the name: a file manager the bus can start has no windows yet; without one,
      // nothing here tells which folders are open.
      auto names = runner_.run(activatableNamesCommand(), {}, kDbusLimit);
      const auto listed =
          names.succeeded() && names.output ? printedReplyStrings(*names.output) : std::vector<std::string>{};
      // The empty result says that no folder is open, whereas nullopt says that it cannot be
      // known.
      if (std::find(listed.begin(), listed.end(), "org.freedesktop.FileManager1") != listed.end()) return open;
      log::event("📁", "FILES", "no file manager tells its open folders (FileManager1 is not on the session bus)");
      return std::nullopt;
    }
    if (owner.output) {
      // The reply holds the PID as "uint32 4321"; the 7 skips the type and its space, and atoi
      // stops at the first non-digit. Without a match the PID stays 0, and withoutClosedWindows
      // then keeps every window.
      auto at = owner.output->find("uint32 ");
      if (at != std::string::npos) open.ownerPid = std::atoi(owner.output->c_str() + at + 7);
    }
    auto reply = runner_.run(openWindowsWithLocationsCommand(), {}, kDbusLimit);
    auto windows = reply.succeeded() && reply.output ? parseOpenWindowsReply(*reply.output) : std::nullopt;
    if (!windows) {
      log::event("📁", "FILES", "the file manager does not tell its open folders (no OpenWindowsWithLocations)");
      return std::nullopt;
    }
    for (const auto& locations : *windows) {
      std::vector<std::filesystem::path> folders;
      // Locations that are not local files are left out, but the window is still added below,
      // perhaps with no folders, so that it counts when compared with the owner's windows.
      for (const auto& uri : locations)
        if (auto path = pathOfFileURI(uri)) folders.push_back(std::move(*path));
      open.windows.push_back(std::move(folders));
    }
    log::event("📁", "FILES",
               "the file manager (PID " + std::to_string(open.ownerPid) + ") shows " +
                   std::to_string(open.windows.size()) + " window(s)");
    if (windows_) {
      auto onScreen = withoutClosedWindows(open, windows_->windowList(false));
      // This loop only logs the dropped windows, and it must run before the move below replaces
      // the list it reads.
      for (const auto& told : open.windows)
        if (std::find(onScreen.windows.begin(), onScreen.windows.end(), told) == onScreen.windows.end())
          log::event("📁", "FILES",
                     "no window on screen shows " + (told.empty() ? std::string("its folder") : told.front().string()) +
                         ": the file manager still lists a closed window, counted as closed");
      open = std::move(onScreen);
    }
    return open;
  }

  void showFolders(const std::vector<std::filesystem::path>& folders) override {
    if (folders.empty()) return;
    worker_.post([runner = &runner_, folders] {
      if (runner->run(showFoldersCommand(folders), {}, kDbusLimit).succeeded()) return;
      // A single call carries all the folders, so when it fails each folder is opened on its own.
      for (const auto& folder : folders)
        openWithHandler(*runner, {"xdg-open", folder.string()}, folder.filename().string());
    });
  }

 private:
  // xdg-open may run the handler itself in the foreground: started detached, never waited for.
  static void openWithHandler(platform::ProcessRunner& runner, const std::vector<std::string>& argv,
                              const std::string& name) {
    // The name is captured by value because the report can run after this function has returned.
    auto report = [name](platform::ProcessExit exit) {
      if (!exit.succeeded()) log::event("⚠️", "FILES", "could not show " + name + " in a file manager");
    };
    // A handler that cannot be started is logged here; one that starts and then fails is logged by
    // the report.
    if (!runner.spawn(argv, {}, report)) log::event("⚠️", "FILES", "could not show " + name + " in a file manager");
  }

  // None of these is owned: the runner, the worker and the window system must outlive this object.
  // The window system may be null, which skips the check against the screen.
  platform::ProcessRunner& runner_;
  Executor& worker_;
  const platform::WindowSystem* windows_;
};

}  // namespace

std::unique_ptr<FileManager> makeDesktopFileManager(platform::ProcessRunner& runner, Executor& worker,
                                                    const platform::WindowSystem* windows) {
  return std::make_unique<DesktopFileManager>(runner, worker, windows);
}

}  // namespace lw
