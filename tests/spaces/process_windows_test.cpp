/*
 * Checks which windows are listed for a process id, in what order, and with what desktop flag.
 */
#include "spaces/process_windows.h"

#include <gtest/gtest.h>

#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

TEST(ProcessWindows, OrdinaryWindowsOfTheProcessOnEveryDesktopFrontToBack) {
  platform::FakeWindowSystem windows;
  windows.addWindow({.number = 1, .pid = 10, .frame = {0, 0, 300, 200}});
  windows.addWindow({.number = 2, .pid = 11, .frame = {0, 0, 300, 200}});
  windows.addWindow({.number = 3, .pid = 10, .frame = {5, 5, 50, 50}, .layer = 3});
  windows.addWindow({.number = 4, .pid = 10, .frame = {10, 20, 400, 300}, .onCurrentDesktop = false});

  // Window 4, added last, comes first, flagged false for being on another desktop. Window 3 is
  // left out for its layer, window 2 for its pid.
  EXPECT_EQ(processWindows(windows, 10),
            (std::vector<ProcessWindow>{{{10, 20, 400, 300}, false, 4}, {{0, 0, 300, 200}, true, 1}}));
  EXPECT_TRUE(processWindows(windows, 99).empty());
  EXPECT_TRUE(processWindows(windows, 0).empty());
}

}  // namespace
}  // namespace lw
