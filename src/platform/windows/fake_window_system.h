#pragma once
// A scriptable window system for tests and for running without X: add windows, then read the
// calls the logic made. Moves apply at once unless `applyWrites` is false; a write reports
// whether the window then reads back as asked. With `setAnnounceArrivals(true)` adding or changing
// a window is heard as its arrival (on the caller's thread); by default it stands for a system that
// cannot tell.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/windows/window_arrivals.h"
#include "platform/windows/window_system.h"

namespace lw::platform {

class FakeWindowSystem final : public WindowSystem, public WindowArrivalSource {
 public:
  struct Window {
    WindowNumber number = 0;
    pid_t pid = 0;
    std::optional<std::string> ownerName;
    std::optional<std::string> title;
    std::optional<std::string> startupId;
    Rect frame;
    std::int32_t layer = 0;
    WindowKind kind = WindowKind::standard;
    bool minimized = false;
    bool fullScreen = false;
    bool sticky = false;
    bool onCurrentDesktop = true;
    // Applied to every size written, as a manager that honours the hints would.
    std::optional<SizeHints> sizeHints;
  };

  // Adds a window at the front of the stacking order.
  void addWindow(Window window);
  void removeWindow(WindowNumber number);
  void update(WindowNumber number, const std::function<void(Window&)>& change);
  std::optional<Window> window(WindowNumber number) const;

  void setTrusted(bool trusted) { trusted_ = trusted; }
  void setApplyWrites(bool apply) { applyWrites_ = apply; }
  void setPointer(std::optional<Point> p) { pointer_ = p; }
  void setAnnounceArrivals(bool announce) { announceArrivals_ = announce; }

  // Every write in order, e.g. "frame 12 10,20 300x200", "position 12 10,20", "size 12 300x200",
  // "activate 12", "warp 10,20", "beep".
  std::vector<std::string> calls() const;
  void clearCalls();
  // How many times the list was read; the cache tests count queries with it.
  int listQueries() const;
  // How many times every managed window was gone through for its order or its process.
  int wholeReads() const;

  bool isTrusted() const override { return trusted_; }
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  std::vector<WindowListEntry> describeWindows(const std::vector<WindowNumber>& windows) const override;
  std::vector<WindowNumber> stackingOrder() const override;
  std::vector<WindowNumber> windowsOfProcess(pid_t pid) const override;
  std::map<pid_t, std::vector<WindowNumber>> windowsOfProcesses() const override;
  std::optional<pid_t> pidOfWindow(WindowNumber window) const override;
  std::optional<WindowKind> kind(WindowNumber window) const override;
  std::optional<std::string> title(WindowNumber window) const override;
  std::optional<std::string> startupId(WindowNumber window) const override;
  std::optional<Rect> frame(WindowNumber window) const override;
  std::optional<SizeHints> sizeHints(WindowNumber window) const override;
  bool setFrame(WindowNumber window, const Rect& frame) override;
  bool setPosition(WindowNumber window, Point topLeft) override;
  bool setSize(WindowNumber window, Size size) override;
  std::optional<bool> isMinimized(WindowNumber window) const override;
  bool setMinimized(WindowNumber window, bool minimized) override;
  std::optional<bool> isFullScreen(WindowNumber window) const override;
  std::optional<bool> isSticky(WindowNumber window) const override;
  std::optional<WindowNumber> activeWindow() const override;
  bool activate(WindowNumber window) override;
  bool close(WindowNumber window) override;
  std::optional<Point> pointerLocation() const override { return pointer_; }
  // Recorded as "warp 10,20" and "beep".
  void warpPointer(Point point) override;
  void beep() override;
  WindowArrivalSource* arrivals() override { return announceArrivals_ ? this : nullptr; }
  Subscription observeArrivals(std::function<void(const std::vector<WindowArrival>&)> callback) override;

 private:
  const Window* find(WindowNumber number) const;
  Window* find(WindowNumber number);
  WindowListEntry entryOf(const Window& w) const;
  void record(std::string call);
  // Applies a frame as the hints allow (when writes apply); true when the window then has it.
  bool write(WindowNumber window, const Rect& frame);

  mutable std::mutex mutex_;
  std::vector<Window> stack_;  // front first
  std::vector<std::string> calls_;
  std::optional<WindowNumber> active_;
  std::optional<Point> pointer_;
  bool trusted_ = true;
  bool applyWrites_ = true;
  std::atomic<bool> announceArrivals_ = false;
  ObserverList<const std::vector<WindowArrival>&> arrived_;
  mutable int listQueries_ = 0;
  mutable int wholeReads_ = 0;
};

}  // namespace lw::platform
