#pragma once
// Puts a shown window of the application on every desktop. The window manager honours the request
// only once it has taken the window on, so the request waits for that on a worker, never on the
// main thread.

#include <functional>
#include <memory>

#include "base/clock.h"

class QWidget;

namespace lw {

class Executor;
class Settings;

namespace platform {
class DesktopSystem;
class WindowSystem;
namespace x11 {
class XcbConnection;
}
}  // namespace platform

// How long the worker waits for the window manager to take a newly shown window on.
inline constexpr Seconds kStickyManageWait{2.0};
inline constexpr Seconds kStickyManagePoll{0.05};

// Call it each time the window is shown: a window manager forgets a window's desktop when it is hidden.
std::function<void(QWidget& window)> stickyOnAllDesktops(platform::DesktopSystem& desktops, Executor& worker,
                                                         Clock& clock);

// Leaves the window out of the taskbar while "showDockIcon" is false, and puts it back when it turns
// true. Asked again on each show, since a window manager forgets the state of an unmapped window.
void followTaskbarSetting(QWidget& window, Settings& settings, platform::WindowSystem& windows,
                          std::shared_ptr<platform::x11::XcbConnection> x11, Executor& worker, Executor& main,
                          Clock& clock);

}  // namespace lw
