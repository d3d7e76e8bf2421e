/*
 * Checks what the compositor nudge answers: it is unavailable on this platform, but once the
 * disable setting is true, that reason is given instead and also logged.
 */
#include "spaces/dock_swipe_refresher.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/settings.h"

namespace lw {
namespace {

TEST(DockSwipeRefresher, OptOutWinsOtherwiseSaysUnavailable) {
  auto defaults = Settings::inMemory();
  log::Capture capture;
  EXPECT_EQ(DockSwipeRefresher::nudgeCompositor(true, *defaults), "skipped (unavailable on this platform)");
  // The same call now meets the opt-out first.
  defaults->setBool(DockSwipeRefresher::kDisableKey, true);
  EXPECT_EQ(DockSwipeRefresher::nudgeCompositor(true, *defaults), "skipped (LW_DisableDockSwipeRefresh)");
  EXPECT_TRUE(capture.contains("\U0001F504 [DockSwipe] disabled via LW_DisableDockSwipeRefresh \u2014 skip"));
}

}  // namespace
}  // namespace lw
