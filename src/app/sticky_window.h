#pragma once
// Puts a shown window of the application on every desktop. The window manager honours the request
// only once it has taken the window on, so the request waits for that on a worker, never on the
// main thread.

#include <functional>

#include "base/clock.h"

class QWidget;

namespace lw {

class Executor;

namespace platform {
class DesktopSystem;
}

// How long the worker waits for the window manager to take a newly shown window on.
inline constexpr Seconds kStickyManageWait{2.0};
inline constexpr Seconds kStickyManagePoll{0.05};

// Call it each time the window is shown: a window manager forgets a window's desktop when it is hidden.
std::function<void(QWidget& window)> stickyOnAllDesktops(platform::DesktopSystem& desktops, Executor& worker,
                                                         Clock& clock);

}  // namespace lw
