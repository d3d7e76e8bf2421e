#pragma once
// Window managers keep different numbers of desktops: a test that needs more than the running one
// keeps is skipped with the reason, never passed silently.

#include <gtest/gtest.h>

// Use in a test body (or a fixture's SetUp); `desktops` is a platform::DesktopSystem.
#define LW_REQUIRE_DESKTOPS(desktops, needed)                                                 \
  if (auto lwDesktopCount = (desktops).desktopCount().value_or(0); lwDesktopCount < (needed)) \
  GTEST_SKIP() << "the window manager keeps " << lwDesktopCount << " desktops; this test needs " << (needed)
