#pragma once
// The windows of other applications, as the logic reads and moves them.
// Frames are top-left global coordinates with the primary monitor's top-left at (0, 0), y down,
// and include the window manager's decorations. Failed reads are absent values. Every write
// reports what it read back once the window manager has answered: true only when the window
// then is as asked (a frame within two points, the size as the window's size hints allow).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace lw {
class Executor;
}

namespace lw::platform {

class WindowArrivalSource;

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
  bool isMinimized = false;  // read with the rest, so callers need no read of their own per window
  bool operator==(const WindowListEntry&) const = default;
};

enum class WindowKind { standard, dialog, utility, other };

// What a window lets the window manager give it (ICCCM WM_NORMAL_HINTS), in frame terms: the
// decorations are added to every size, so the values compare with frames directly.
struct SizeHints {
  Size base;       // the size increments count from
  Size increment;  // 0 or 1: any size
  std::optional<Size> minimum;
  std::optional<Size> maximum;
  bool operator==(const SizeHints&) const = default;

  // A window whose minimum is its maximum cannot be resized.
  bool fixedSize() const { return minimum && maximum && *minimum == *maximum; }
  // The size a manager that honours the hints gives for the requested one: within minimum and
  // maximum, rounded down to whole increments past the base (never below the minimum).
  Size fit(Size requested) const;
};

// Whether a size read back answers a request: on each axis within the tolerance of the size asked
// for, or of the size the hints allow (managers differ in whether they honour increments for a
// request from another client).
bool sizeAnswers(Size requested, Size actual, const std::optional<SizeHints>& hints, double tolerance);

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
  // The same for every process that owns a managed window, from one read of the whole list.
  virtual std::map<pid_t, std::vector<WindowNumber>> windowsOfProcesses() const;
  virtual std::optional<pid_t> pidOfWindow(WindowNumber window) const = 0;

  virtual std::optional<WindowKind> kind(WindowNumber window) const = 0;
  virtual std::optional<std::string> title(WindowNumber window) const = 0;
  // The startup-notification id the window's program was started with (_NET_STARTUP_ID); absent
  // when it names none.
  virtual std::optional<std::string> startupId(WindowNumber) const { return std::nullopt; }
  // The same for many windows, in the order given (one round trip where the system can batch).
  virtual std::vector<std::optional<std::string>> startupIds(const std::vector<WindowNumber>& windows) const;
  virtual std::optional<Rect> frame(WindowNumber window) const = 0;
  // Absent when the window is unknown or its hints cannot be read; a window that names none has
  // empty hints (any size fits).
  virtual std::optional<SizeHints> sizeHints(WindowNumber window) const = 0;
  // One request for the whole frame, decorations included; waits briefly for the window manager,
  // reads the frame back and corrects once when the manager placed it off by an offset. Returns as
  // soon as the manager has answered; a silent manager holds it up to a second for each of the two
  // requests, so the main thread moves windows through the placement queue.
  virtual bool setFrame(WindowNumber window, const Rect& frame) = 0;
  // The same move without waiting: the request goes out at once and `done` runs on `on` with what
  // was read back, once the manager has answered or a second has passed on `on`'s clock. The main
  // thread moves windows through this.
  virtual void setFrameAsync(WindowNumber window, const Rect& frame, Executor& on, std::function<void(bool)> done);
  // The frame's top-left goes to the point; the size stays.
  virtual bool setPosition(WindowNumber window, Point topLeft) = 0;
  // The outer size, decorations included; the top-left stays.
  virtual bool setSize(WindowNumber window, Size size) = 0;

  virtual std::optional<bool> isMinimized(WindowNumber window) const = 0;
  // True when the window then reads back minimised (or not) as asked.
  virtual bool setMinimized(WindowNumber window, bool minimized) = 0;
  virtual std::optional<bool> isFullScreen(WindowNumber window) const = 0;
  // Sticky windows show on every desktop.
  virtual std::optional<bool> isSticky(WindowNumber window) const = 0;

  virtual std::optional<WindowNumber> activeWindow() const = 0;
  // Raises, focuses and (when needed) un-minimises the window; true when it then reads back active.
  virtual bool activate(WindowNumber window) = 0;
  // The same without waiting, answered on `on` as setFrameAsync is.
  virtual void activateAsync(WindowNumber window, Executor& on, std::function<void(bool)> done);
  // Asks the window to close as its close button would: true when the request reached a window
  // that can be asked (the application may still refuse, e.g. with unsaved changes).
  virtual bool close(WindowNumber window) = 0;

  virtual std::optional<Point> pointerLocation() const = 0;
  // Moves the mouse pointer to a global point (window coordinates).
  virtual void warpPointer(Point point) = 0;
  // The alert sound of a refused action.
  virtual void beep() = 0;

  // Where new windows are heard as they map; none when this system cannot tell (callers then look
  // again at their own pace).
  virtual WindowArrivalSource* arrivals() { return nullptr; }

  // Whether the window's size can change: false when its hints fix it, no value when unreadable.
  std::optional<bool> isSizeSettable(WindowNumber window) const;
};

}  // namespace lw::platform
