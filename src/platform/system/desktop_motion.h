#pragma once
// Whether the desktop asks programs for less motion: GNOME-family desktops switch animations off
// with org.gnome.desktop.interface enable-animations, KDE sets its animation speed factor to 0.

#include <map>
#include <optional>
#include <string>

namespace lw::platform {

class ProcessRunner;

// True when the desktop's setting is to reduce motion, false when it animates; none where the
// desktop has no such setting or it cannot be read. `environment` gives XDG_CURRENT_DESKTOP and
// the PATH its settings tool is found in. It runs a tool: never on the main thread.
std::optional<bool> desktopReducesMotion(ProcessRunner& runner, const std::map<std::string, std::string>& environment);

}  // namespace lw::platform
