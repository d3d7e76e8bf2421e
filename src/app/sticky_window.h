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
// true. On each show the state is written on the window before it maps (a window manager forgets the
// state of an unmapped window, and ignores a request for a window it has not taken on yet); once
// the manager has the window it is read back, and a change while shown is asked of the manager.
void followTaskbarSetting(QWidget& window, Settings& settings, platform::WindowSystem& windows,
                          std::shared_ptr<platform::x11::XcbConnection> x11, Executor& worker, Executor& main,
                          Clock& clock);

}  // namespace lw
