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

// For the x11 test binaries: after each test the display gets back the number of desktops and the
// current desktop it had before the test, and a test that left them changed fails, naming what it
// left, so that one test's leftovers never decide the result of the next.
void guardDesktopsBetweenTests();

}  // namespace lw::testing
