#pragma once
// Bringing a workspace's browser to the front, or starting it, as a browser shortcut asks.

namespace lw {

struct BrowserProfile;

class BrowserActivation {
 public:
  virtual ~BrowserActivation() = default;
  // Says when the browser is not installed or cannot be found; returns at once.
  virtual void activateBrowser(const BrowserProfile& profile) = 0;
};

}  // namespace lw
