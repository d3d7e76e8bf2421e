#include "app/sticky_window.h"

#include <algorithm>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/desktops/desktop_system.h"
#include "platform/windows/window_system.h"
#include "platform/windows/x11/taskbar_entry.h"

namespace lw {

std::function<void(QWidget& window)> stickyOnAllDesktops(platform::DesktopSystem& desktops, Executor& worker,
                                                         Clock& clock) {
  return [&desktops, &worker, &clock](QWidget& window) {
    const auto id = static_cast<platform::WindowNumber>(window.winId());
    const std::string title = window.windowTitle().toStdString();
    worker.post([&desktops, &clock, id, title] {
      if (!desktops.isAvailable()) return;
      const Instant until = clock.monotonicNow() + toSteady(kStickyManageWait);
      while (!desktops.isManaged(id) && clock.monotonicNow() < until) clock.sleepFor(kStickyManagePoll);
      if (!desktops.moveWindowToDesktop(id, platform::kAllDesktops))
        log::event("\u26A0\uFE0F", "App", "window '" + title + "' could not be put on every desktop");
    });
  };
}

namespace {

class TaskbarEntryFollower final : public QObject {
 public:
  TaskbarEntryFollower(QWidget& window, Settings& settings, platform::WindowSystem& windows,
                       std::shared_ptr<platform::x11::XcbConnection> x11, Executor& worker, Executor& main,
                       Clock& clock)
      : QObject(&window),
        window_(&window),
        settings_(settings),
        windows_(windows),
        x11_(std::move(x11)),
        worker_(worker),
        clock_(clock) {
    window.installEventFilter(this);
    changes_ =
        settings_.observe("showDockIcon", [this, &main, alive = std::weak_ptr<bool>(alive_)](const std::string&) {
          main.post([this, alive] {
            if (alive.lock() && window_ && window_->isVisible()) apply();
          });
        });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) apply(true);
    return false;
  }

 private:
  // `showing`: the window is about to be mapped (Qt sends the show event first), so the state can
  // go on the window itself; the window manager then takes it on with it. Either way, once the
  // manager has the window the state is read back and, where it differs, asked of the manager.
  void apply(bool showing = false) {
    const bool skip = settings_.contains("showDockIcon") && !settings_.boolValue("showDockIcon");
    const auto id = static_cast<platform::WindowNumber>(window_->winId());
    if (showing && x11_) platform::x11::setSkipsTaskbarBeforeMap(*x11_, static_cast<std::uint32_t>(id), skip);
    worker_.post([&windows = windows_, x11 = x11_, &clock = clock_, id, skip] {
      if (!x11) return;
      const Instant until = clock.monotonicNow() + toSteady(kStickyManageWait);
      auto managed = [&] {
        const auto order = windows.stackingOrder();
        return std::find(order.begin(), order.end(), id) != order.end();
      };
      // A window unmapped meanwhile (hidden, or the application quitting) is never managed: its
      // state goes on the window itself, and nothing waits on a manager that will not answer.
      auto unmapped = [&] { return !platform::x11::isMapped(*x11, static_cast<std::uint32_t>(id)); };
      while (!managed() && !unmapped() && clock.monotonicNow() < until) clock.sleepFor(kStickyManagePoll);
      if (!managed() || unmapped()) {
        platform::x11::setSkipsTaskbarBeforeMap(*x11, static_cast<std::uint32_t>(id), skip);
        return;
      }
      if (platform::x11::skipsTaskbar(*x11, static_cast<std::uint32_t>(id)) == skip) return;
      if (!platform::x11::setSkipsTaskbar(*x11, static_cast<std::uint32_t>(id), skip, clock))
        log::event(
            "\u26A0\uFE0F", "App",
            std::string("the main window could not be ") + (skip ? "left out of" : "put back into") + " the taskbar");
    });
  }

  QPointer<QWidget> window_;
  Settings& settings_;
  platform::WindowSystem& windows_;
  std::shared_ptr<platform::x11::XcbConnection> x11_;
  Executor& worker_;
  Clock& clock_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription changes_;
};

}  // namespace

void followTaskbarSetting(QWidget& window, Settings& settings, platform::WindowSystem& windows,
                          std::shared_ptr<platform::x11::XcbConnection> x11, Executor& worker, Executor& main,
                          Clock& clock) {
  new TaskbarEntryFollower(window, settings, windows, std::move(x11), worker, main, clock);
}

}  // namespace lw
