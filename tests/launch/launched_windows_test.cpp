// Which windows a placement may move: those a launch's start opened, those of an instance it only
// brought forward, or those already on this Desktop; never one open before the start.

#include <gtest/gtest.h>

#include <set>

#include "launch/launched_windows.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

using platform::WindowNumber;
using Source = PlaceableWindows::Source;

struct LaunchedWindowsTest : ::testing::Test {
  void open(WindowNumber number, pid_t pid, bool here = true) {
    windows.addWindow({.number = number, .pid = pid, .frame = {0, 0, 400, 300}, .onCurrentDesktop = here});
    if (!here) elsewhere.insert(number);
  }
  PlaceableWindows place(const std::vector<pid_t>& pids) {
    return placeableWindows(windows, launched.startOf("org.ex.term", 3), pids,
                            [this](WindowNumber w) { return !elsewhere.count(w); });
  }

  platform::FakeWindowSystem windows;
  LaunchedWindows launched;
  std::set<WindowNumber> elsewhere;
};

TEST_F(LaunchedWindowsTest, StartedWindowsComeOldestFirstAndOlderOnesNeverCount) {
  open(10, 100);  // the user's terminal, open before the launch
  open(11, 100);
  launched.beginStart("org.ex.term", 3, windows);
  launched.recordSpawned("org.ex.term", 200);
  open(20, 200);
  open(21, 200, false);  // opened late, on another Desktop: still the start's
  open(12, 100);         // a new window handed to the older process of the same application

  auto found = place({100, 200});
  EXPECT_EQ(found.source, Source::started);
  EXPECT_EQ(found.pid, 200);
  EXPECT_EQ(found.windows, (std::vector<WindowNumber>{20, 21, 12}));
  // Another launch's start is not this one's.
  EXPECT_FALSE(launched.startOf("org.ex.term", 4));
}

TEST_F(LaunchedWindowsTest, BroughtForwardOrAlreadyRunningTakesThisDesktopsWindowsFrontToBack) {
  open(10, 100);
  open(11, 100, false);
  open(12, 100);
  EXPECT_EQ(place({100}).source, Source::present);
  EXPECT_EQ(place({100}).windows, (std::vector<WindowNumber>{12, 10}));

  launched.beginStart("org.ex.term", 3, windows);
  launched.recordBroughtForward("org.ex.term", 100);
  auto found = place({100});
  EXPECT_EQ(found.source, Source::broughtForward);
  EXPECT_EQ(found.windows, (std::vector<WindowNumber>{12, 10}));
}

TEST_F(LaunchedWindowsTest, ArrangementWaitsForTheStartsWindowAndIgnoresOlderOnes) {
  open(10, 100);
  EXPECT_EQ(launchedWindowToArrange(windows, launched, "org.ex.term", 3, {100}, {}), std::nullopt);
  launched.beginStart("org.ex.term", 3, windows);
  launched.recordSpawned("org.ex.term", 200);
  EXPECT_EQ(launchedWindowToArrange(windows, launched, "org.ex.term", 3, {100}, {}), WindowNumber{0});
  open(20, 200);
  EXPECT_EQ(launchedWindowToArrange(windows, launched, "org.ex.term", 3, {100, 200}, {}), WindowNumber{20});
}

}  // namespace
}  // namespace lw
