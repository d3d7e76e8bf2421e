/*
 * Performs no nudge: it logs and returns one of two skip summaries, and the opt-out setting only
 * decides which reason is given.
 */
#include "spaces/dock_swipe_refresher.h"

#include "base/log.h"
#include "base/settings.h"

namespace lw {

std::string DockSwipeRefresher::nudgeCompositor(bool /*perDisplay*/, const Settings& defaults) {
  if (defaults.boolValue(kDisableKey)) {
    log::line("\U0001F504 [DockSwipe] disabled via LW_DisableDockSwipeRefresh \u2014 skip");
    return "skipped (LW_DisableDockSwipeRefresh)";
  }
  log::line("\U0001F504 [DockSwipe] no compositor nudge on this platform \u2014 skip");
  return "skipped (unavailable on this platform)";
}

}  // namespace lw
