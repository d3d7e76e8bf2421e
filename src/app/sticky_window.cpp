#include "app/sticky_window.h"

#include <QWidget>

#include "base/executor.h"
#include "base/log.h"
#include "platform/desktops/desktop_system.h"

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

}  // namespace lw
