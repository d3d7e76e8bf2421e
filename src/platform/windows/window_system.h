#pragma once
// The windows of other applications, as the logic reads and moves them.
// Frames are top-left global coordinates with the primary monitor's top-left at (0, 0), y down,
// and include the window manager's decorations. Failed reads are absent values; failed writes
// return false and change nothing the caller relies on.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace lw::platform {

using WindowNumber = std::uint32_t;

// One entry of the window-server style list.
struct WindowListEntry {
  WindowNumber windowNumber = 0;
  std::int32_t layer = 0;  // 0 for ordinary windows; docks and panels sit higher
  Rect bounds;
  pid_t ownerPid = 0;  // 0 when the window names no process
  std::optional<std::string> ownerName;
  bool isOnscreen = false;
  std::optional<std::string> title;
  bool operator==(const WindowListEntry&) const = default;
};

enum class WindowKind { standard, dialog, utility, other };

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // An X11 session with an EWMH window manager: what stands for the accessibility permission.
  virtual bool isTrusted() const = 0;

  // Front to back. onScreenOnly leaves out minimised windows and those on other desktops.
  virtual std::vector<WindowListEntry> windowList(bool onScreenOnly) const = 0;
  // The entries of the given windows, in the order given; unknown numbers are left out.
  virtual std::vector<WindowListEntry> describeWindows(const std::vector<WindowNumber>& windows) const = 0;

  // Every managed window's number, front to back: the order alone, cheaper than the list.
  virtual std::vector<WindowNumber> stackingOrder() const = 0;
  // The managed windows of a process in the order the window manager keeps them (oldest first).
  virtual std::vector<WindowNumber> windowsOfProcess(pid_t pid) const = 0;
  virtual std::optional<pid_t> pidOfWindow(WindowNumber window) const = 0;

  virtual std::optional<WindowKind> kind(WindowNumber window) const = 0;
  virtual std::optional<std::string> title(WindowNumber window) const = 0;
  virtual std::optional<Rect> frame(WindowNumber window) const = 0;
  // The window manager places the window: the frame's top-left goes to the point.
  virtual bool setPosition(WindowNumber window, Point topLeft) = 0;
  // The outer size, decorations included.
  virtual bool setSize(WindowNumber window, Size size) = 0;

  virtual std::optional<bool> isMinimized(WindowNumber window) const = 0;
  virtual bool setMinimized(WindowNumber window, bool minimized) = 0;
  virtual std::optional<bool> isFullScreen(WindowNumber window) const = 0;
  // Sticky windows show on every desktop.
  virtual std::optional<bool> isSticky(WindowNumber window) const = 0;

  virtual std::optional<WindowNumber> activeWindow() const = 0;
  // Raises, focuses and (when needed) un-minimises the window.
  virtual bool activate(WindowNumber window) = 0;
  // Asks the window to close as its close button would.
  virtual bool close(WindowNumber window) = 0;

  virtual std::optional<Point> pointerLocation() const = 0;
};

}  // namespace lw::platform
