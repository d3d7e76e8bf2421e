#pragma once
// Quitting applications before a workspace opens: its own running applications and the other
// browsers, or every application outside it and its keep-open list. Running applications are
// matched exactly on their identity or desktop-file id (keep-open entries written as names by
// older versions also match the exact lower-case name), never on a part of a name. Larchwise,
// the file manager and the desktop session's own programs are never quit.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "platform/apps/running_applications.h"

namespace lw {

struct BrowserProfile;

namespace platform {
class ProcessTable;
class WindowSystem;
}  // namespace platform

class AppQuitter {
 public:
  struct Dependencies {
    platform::RunningApplications& apps;
    // An application counts as a regular one when it owns an ordinary (layer 0) window: panels,
    // docks and desktop windows are the desktop's own.
    const platform::WindowSystem& windows;
    const platform::ProcessTable& processes;
    Clock& clock;
    pid_t ownPid = 0;
    std::string ownAppIdentity;
    // The identity of the application at a path (the apps layer's by default).
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  explicit AppQuitter(Dependencies deps);

  // Both block while the quit applications exit: run them on a worker.
  void quitPreviousWorkspaceApps(const BrowserProfile& profile);
  void quitIrrelevantApps(const BrowserProfile& profile);

 private:
  bool isSelf(const platform::RunningApplication& app) const;
  // The file manager, or a program of the desktop session (a shell, panel, desktop window,
  // session or window manager) by its identity or the file name of its executable.
  static bool isDesktopOwn(const platform::RunningApplication& app);
  // Polite quit; the application may still refuse (unsaved changes).
  void quit(const platform::RunningApplication& app, const std::string& line,
            std::vector<platform::RunningApplication>& quitting);
  void awaitExit(const std::vector<platform::RunningApplication>& quitting);

  Dependencies deps_;
};

}  // namespace lw
