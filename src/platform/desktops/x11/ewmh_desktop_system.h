/*
 * Implements DesktopSystem over an X connection that can be shared with other users. The blocking
 * calls measure their wait on the clock passed in, which lets a caller supply its own time. Change
 * notifications come from a Watcher whose thread starts on the first subscription and ends with
 * this object.
 */
#pragma once
// Desktops through EWMH: _NET_NUMBER_OF_DESKTOPS, _NET_CURRENT_DESKTOP, _NET_WM_DESKTOP.

#include <memory>

#include "base/clock.h"
#include "platform/desktops/desktop_system.h"

namespace lw::platform::x11 {

class XcbConnection;

class EwmhDesktopSystem final : public DesktopSystem {
 public:
  EwmhDesktopSystem();
  explicit EwmhDesktopSystem(std::shared_ptr<XcbConnection> connection, Clock& clock = SystemClock::shared());
  ~EwmhDesktopSystem() override;

  bool isAvailable() const override;
  std::optional<std::uint32_t> desktopCount() const override;
  std::optional<std::uint32_t> currentDesktop() const override;
  bool requestCurrentDesktop(std::uint32_t desktop) override;
  void requestCurrentDesktopAsync(std::uint32_t desktop, Executor& on, std::function<void(bool)> done) override;
  bool moveWindowToDesktop(WindowNumber window, std::uint32_t desktop) override;
  std::optional<std::uint32_t> desktopOfWindow(WindowNumber window) const override;
  bool isManaged(WindowNumber window) const override;
  std::vector<WindowNumber> windowsOnDesktop(std::uint32_t desktop) const override;
  // Hears the root's _NET_NUMBER_OF_DESKTOPS and _NET_CURRENT_DESKTOP changes on a thread of its own.
  Subscription observeChanges(std::function<void()> callback) override;

 private:
  struct Watcher;
  // Shared because an asynchronous switch keeps its own reference until it is answered.
  std::shared_ptr<XcbConnection> x_;
  // Only a reference, so the clock must outlive this object.
  Clock& clock_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace lw::platform::x11
