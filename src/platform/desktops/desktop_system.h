#pragma once
// Virtual desktops as the window manager keeps them (EWMH): one set shared by every monitor.
// Desktop numbers are 0-based here; callers above present them as the platform's Desktops.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "base/executor.h"
#include "base/observers.h"
#include "platform/windows/window_system.h"

namespace lw::platform {

// The desktop number of a window shown on every desktop.
inline constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

class DesktopSystem {
 public:
  virtual ~DesktopSystem() = default;

  // A display connection with an EWMH window manager that keeps desktops.
  virtual bool isAvailable() const = 0;
  virtual std::optional<std::uint32_t> desktopCount() const = 0;
  virtual std::optional<std::uint32_t> currentDesktop() const = 0;
  // Asks the window manager to switch and waits for its answer (at most a second overall, ending
  // as soon as the current desktop reads back as the one asked for); true when it does.
  virtual bool requestCurrentDesktop(std::uint32_t desktop) = 0;
  // The same without waiting: the request goes out at once and `done` runs on `on` with whether the
  // current desktop then reads back as asked, once the manager has answered or a second has passed
  // on `on`'s clock. The main thread switches through this.
  virtual void requestCurrentDesktopAsync(std::uint32_t desktop, Executor& on, std::function<void(bool)> done) {
    bool switched = requestCurrentDesktop(desktop);
    on.post([done = std::move(done), switched] { done(switched); });
  }
  // Asks the window manager to put the window on the desktop (kAllDesktops: on every desktop) and
  // waits for its answer the same way; true only when the window's desktop reads back as asked.
  virtual bool moveWindowToDesktop(WindowNumber window, std::uint32_t desktop) = 0;
  // kAllDesktops for a sticky window; absent for an unknown window or one with no desktop.
  virtual std::optional<std::uint32_t> desktopOfWindow(WindowNumber window) const = 0;
  virtual bool isManaged(WindowNumber window) const = 0;
  // Managed windows on the desktop (sticky ones included), in the manager's order.
  virtual std::vector<WindowNumber> windowsOnDesktop(std::uint32_t desktop) const = 0;
  // Called (on a background thread) after the number of desktops or the current desktop changed.
  [[nodiscard]] virtual Subscription observeChanges(std::function<void()> callback) = 0;
};

class FakeDesktopSystem final : public DesktopSystem {
 public:
  std::uint32_t count = 4;
  std::uint32_t current = 0;
  bool available = true;
  bool switchesTakeEffect = true;  // false: requests are recorded and ignored, as a stubborn manager would
  std::map<WindowNumber, std::uint32_t> windowDesktops;
  std::vector<std::uint32_t> requestedDesktops;
  struct Move {
    WindowNumber window = 0;
    std::uint32_t desktop = 0;
    bool operator==(const Move&) const = default;
  };
  std::vector<Move> requestedMoves;
  std::set<WindowNumber> refusedMoves;  // windows the manager leaves where they are

  bool isAvailable() const override { return available; }
  std::optional<std::uint32_t> desktopCount() const override {
    if (!available) return std::nullopt;
    return count;
  }
  std::optional<std::uint32_t> currentDesktop() const override {
    if (!available) return std::nullopt;
    return current;
  }
  bool requestCurrentDesktop(std::uint32_t desktop) override {
    if (!available || desktop >= count) return false;
    requestedDesktops.push_back(desktop);
    if (switchesTakeEffect && current != desktop) {
      current = desktop;
      changed_.notify();
    }
    return current == desktop;
  }
  bool moveWindowToDesktop(WindowNumber window, std::uint32_t desktop) override {
    if (!available || (desktop >= count && desktop != kAllDesktops) || !windowDesktops.contains(window)) return false;
    requestedMoves.push_back({window, desktop});
    if (!refusedMoves.contains(window)) windowDesktops[window] = desktop;
    return windowDesktops[window] == desktop;
  }
  std::optional<std::uint32_t> desktopOfWindow(WindowNumber window) const override {
    auto it = windowDesktops.find(window);
    if (!available || it == windowDesktops.end()) return std::nullopt;
    return it->second;
  }
  bool isManaged(WindowNumber window) const override { return available && windowDesktops.count(window) != 0; }
  std::vector<WindowNumber> windowsOnDesktop(std::uint32_t desktop) const override {
    std::vector<WindowNumber> out;
    for (auto [w, d] : windowDesktops)
      if (d == desktop || d == kAllDesktops) out.push_back(w);
    return out;
  }
  Subscription observeChanges(std::function<void()> callback) override { return changed_.add(std::move(callback)); }
  // What the window manager's property change would tell: call after changing `count` or `current`.
  void notifyChanges() { changed_.notify(); }

 private:
  ObserverList<> changed_;
};

}  // namespace lw::platform
