#pragma once
// Placing a launched browser's windows: the launch hands each group over once its browser has
// started; the placement code fills this in.

#include <string>

#include "model/browser_group.h"

namespace lw {

class LaunchRun;

class BrowserPlacement {
 public:
  virtual ~BrowserPlacement() = default;
  // True when the workspace leaves minimised windows alone and the running browser has one.
  virtual bool isBrowserLeftMinimized(const BrowserGroup& group, LaunchRun& run) = 0;
  // One attempt; true when the windows were placed and read back. On the placement queue.
  virtual bool placeBrowserWindows(const BrowserGroup& group, LaunchRun& run) = 0;
  // Attempts with pauses; reports the failure itself. On the placement queue.
  virtual void placeBrowserWithRetry(const BrowserGroup& group, int attempt, LaunchRun& run) = 0;
  virtual void reportBrowserPlacementFailure(const BrowserGroup& group, LaunchRun& run, int attempts) = 0;
};

}  // namespace lw
