/*
 * Answers placement requests without moving a window: a group that asks for nothing counts as
 * placed, while for any other the attempt is logged and returns false. The retry entry makes a
 * single attempt and passes a failure straight to the report, which also goes to the optional
 * record_ callback.
 */
#include "launch/browser_placement.h"

#include "base/log.h"
#include "launch/browser_launcher.h"

namespace lw {

bool UnbuiltBrowserPlacement::needsNoPlacement(const BrowserGroup& group) {
  return group.preferredMonitor == kAnyMonitor && group.windowArrangement == WindowArrangement::none &&
         !group.savedWindowPosition;
}

bool UnbuiltBrowserPlacement::placeBrowserWindows(const BrowserGroup& group, std::int64_t) {
  if (needsNoPlacement(group)) return true;
  log::event("⚠️", "PLACE",
             BrowserLauncher::browserGroupDisplayName(group) +
                 ": browser window placement is not available in this build — left where it opens");
  return false;
}

void UnbuiltBrowserPlacement::placeBrowserWithRetry(const BrowserGroup& group, int, std::int64_t generation) {
  if (!placeBrowserWindows(group, generation)) reportBrowserPlacementFailure(group, 1);
}

// record_ may be unset; the failure is then only logged.
void UnbuiltBrowserPlacement::reportBrowserPlacementFailure(const BrowserGroup& group, int attempts) {
  log::event("❌", "PLACE",
             BrowserLauncher::browserGroupDisplayName(group) + " not placed after " + std::to_string(attempts) +
                 " attempt(s)");
  if (record_) record_(group);
}

}  // namespace lw
