#pragma once
// Launch at login: whether the desktop session starts the application when the user logs in, and
// registering or unregistering it. The state is read from where the session reads it, so a change
// made outside the application shows.

#include "base/result.h"

namespace lw::platform {

class LoginItem {
 public:
  virtual ~LoginItem() = default;
  virtual bool isEnabled() const = 0;
  // On failure nothing is registered differently than before, and the error says why.
  virtual Result<void> setEnabled(bool enabled) = 0;
};

}  // namespace lw::platform
