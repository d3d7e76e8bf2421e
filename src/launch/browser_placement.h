#pragma once
// Placing a launched browser's windows: the launch hands each group over once its browser has
// started; the placement code fills this in.

#include <cstdint>
#include <functional>
#include <string>

#include "model/browser_group.h"

namespace lw {

class BrowserPlacement {
 public:
  virtual ~BrowserPlacement() = default;
  // True when the workspace leaves minimised windows alone and the running browser has one.
  virtual bool isBrowserLeftMinimized(const BrowserGroup& group, std::int64_t generation, bool leaveMinimized) = 0;
  // One attempt; true when the windows were placed and read back. On the placement queue.
  virtual bool placeBrowserWindows(const BrowserGroup& group, std::int64_t generation) = 0;
  // Attempts with pauses; reports the failure itself. On the placement queue.
  virtual void placeBrowserWithRetry(const BrowserGroup& group, int attempt, std::int64_t generation) = 0;
  virtual void reportBrowserPlacementFailure(const BrowserGroup& group, int attempts) = 0;
};

// Stands in until browser placement exists: a group that asks for no placement counts as placed;
// any other is not placed, with one line, so nothing is claimed as placed.
class UnbuiltBrowserPlacement final : public BrowserPlacement {
 public:
  // Records the group's browser as not placed (the launcher's `recordUnplacedApps`).
  using RecordFailure = std::function<void(const BrowserGroup& group)>;
  explicit UnbuiltBrowserPlacement(RecordFailure record) : record_(std::move(record)) {}

  static bool needsNoPlacement(const BrowserGroup& group);

  bool isBrowserLeftMinimized(const BrowserGroup&, std::int64_t, bool) override { return false; }
  bool placeBrowserWindows(const BrowserGroup& group, std::int64_t generation) override;
  void placeBrowserWithRetry(const BrowserGroup& group, int, std::int64_t generation) override;
  void reportBrowserPlacementFailure(const BrowserGroup& group, int attempts) override;

 private:
  RecordFailure record_;
};

}  // namespace lw
