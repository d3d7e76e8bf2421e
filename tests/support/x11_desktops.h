#pragma once
// Window managers keep different numbers of desktops: a test that needs more than the running one
// keeps is skipped with the reason, never passed silently.

#include <gtest/gtest.h>

#include <cstdint>

// Use in a test body (or a fixture's SetUp); `desktops` is a platform::DesktopSystem.
#define LW_REQUIRE_DESKTOPS(desktops, needed)                                                 \
  if (auto lwDesktopCount = (desktops).desktopCount().value_or(0); lwDesktopCount < (needed)) \
  GTEST_SKIP() << "the window manager keeps " << lwDesktopCount << " desktops; this test needs " << (needed)

namespace lw::testing {

// Sends the request for `count` desktops and returns at once.
void requestDesktopCount(std::uint32_t count);

// Asks the window manager for `count` desktops, as a pager would, and waits until it has them. A
// busy manager can drop a request, or take an earlier one late, so it asks again. False when the
// count never came. Tests that change the count give the display back its own with this.
bool setDesktopCount(std::uint32_t count);

}  // namespace lw::testing
