#pragma once
// The applications that run now: what the logic knows of each and what it may ask of it.
// An application is a process that owns at least one managed window.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw {
class Executor;
}

namespace lw::platform {

struct RunningApplication {
  pid_t pid = 0;
  // The application's identity (application identity): the desktop-file id, or the well-known
  // identifier the logic names it by; absent when no desktop file matches.
  std::optional<std::string> appIdentity;
  // The desktop file's path, else the executable's.
  std::optional<std::string> bundlePath;
  std::string localizedName;
  std::optional<std::string> iconName;
  std::optional<std::string> executablePath;
  bool isActive = false;  // owns the active window
  bool isHidden = false;  // every window minimised
  bool operator==(const RunningApplication&) const = default;
};

class RunningApplications {
 public:
  virtual ~RunningApplications() = default;

  // In launch order (oldest process first).
  virtual std::vector<RunningApplication> runningApplications() const = 0;
  virtual std::optional<RunningApplication> application(pid_t pid) const = 0;
  // The owner of the active window.
  virtual std::optional<RunningApplication> frontmostApplication() const = 0;

  // Brings the application's front window forward (un-minimising it when needed).
  virtual bool activate(pid_t pid) = 0;
  // The same without waiting for the window manager: `done` runs on `on` with the answer. This
  // form waits in `activate`; the X11 one only sends the request.
  virtual void activateAsync(pid_t pid, Executor& on, std::function<void(bool)> done);
  virtual bool hide(pid_t pid) = 0;    // minimises every window
  virtual bool unhide(pid_t pid) = 0;  // restores the minimised windows
  // Asks every window to close (WM_DELETE_WINDOW); SIGTERM when it has none that can be asked.
  virtual bool terminate(pid_t pid) = 0;
  virtual bool forceTerminate(pid_t pid) = 0;  // SIGKILL
};

}  // namespace lw::platform
