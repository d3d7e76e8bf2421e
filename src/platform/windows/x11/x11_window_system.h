#pragma once
// The windows layer over xcb with EWMH and ICCCM. Safe to call from any thread.

#include <memory>

#include "platform/windows/window_control_status.h"
#include "platform/windows/window_system.h"

namespace lw::platform::x11 {

class XcbConnection;

class X11WindowSystem final : public WindowSystem {
 public:
  // Connects to $DISPLAY; without a display every read is absent and every write fails.
  X11WindowSystem();
  explicit X11WindowSystem(std::shared_ptr<XcbConnection> connection);
  ~X11WindowSystem() override;

  bool isTrusted() const override;
  // Whether other applications' windows can be controlled here, and if not, why.
  WindowControlStatus windowControlStatus() const;
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  std::vector<WindowListEntry> describeWindows(const std::vector<WindowNumber>& windows) const override;
  std::vector<WindowNumber> stackingOrder() const override;
  std::vector<WindowNumber> windowsOfProcess(pid_t pid) const override;
  std::map<pid_t, std::vector<WindowNumber>> windowsOfProcesses() const override;
  std::optional<pid_t> pidOfWindow(WindowNumber window) const override;
  std::optional<WindowKind> kind(WindowNumber window) const override;
  std::optional<std::string> title(WindowNumber window) const override;
  std::optional<std::string> startupId(WindowNumber window) const override;
  std::vector<std::optional<std::string>> startupIds(const std::vector<WindowNumber>& windows) const override;
  std::optional<Rect> frame(WindowNumber window) const override;
  std::optional<SizeHints> sizeHints(WindowNumber window) const override;
  bool setFrame(WindowNumber window, const Rect& frame) override;
  void setFrameAsync(WindowNumber window, const Rect& frame, Executor& on, std::function<void(bool)> done) override;
  bool setPosition(WindowNumber window, Point topLeft) override;
  bool setSize(WindowNumber window, Size size) override;
  std::optional<bool> isMinimized(WindowNumber window) const override;
  bool setMinimized(WindowNumber window, bool minimized) override;
  std::optional<bool> isFullScreen(WindowNumber window) const override;
  std::optional<bool> isSticky(WindowNumber window) const override;
  std::optional<WindowNumber> activeWindow() const override;
  bool activate(WindowNumber window) override;
  void activateAsync(WindowNumber window, Executor& on, std::function<void(bool)> done) override;
  bool close(WindowNumber window) override;
  std::optional<Point> pointerLocation() const override;
  void warpPointer(Point point) override;
  void beep() override;
  // A watcher of its own, started by its first observer.
  WindowArrivalSource* arrivals() override;

 private:
  struct Impl;
  // Shared so that answers heard later can tell whether the layer is still there.
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw::platform::x11
