/*
 * Passes the launch-at-login switch on to the login item and turns a failed write into a log line,
 * so callers get no error back.
 */
#include "tiling-extras/launch_on_login.h"

#include <string>

#include "base/log.h"
#include "platform/autostart/login_item.h"

namespace lw {

bool LaunchOnLogin::isEnabled() const { return item_.isEnabled(); }

void LaunchOnLogin::setEnabled(bool enabled) {
  auto result = item_.setEnabled(enabled);
  if (!result)
    log::event(
        "🧲", "LOGIN",
        std::string("Failed to ") + (enabled ? "enable" : "disable") + " launch at login: " + result.error().message);
}

}  // namespace lw
