// The running applications and their windows, on the fake desktop.

#include "capture/app_capture.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "capture_fixture.h"
#include "platform/windows/window_system.h"

namespace lw {
namespace {

using testing::CaptureFixture;

// Runs the application capture against a fake desktop: each test adds processes and windows to a
// CaptureFixture, passes its sources to a capture function, and checks the returned state. Tests
// that check log lines create the log::Capture before the call, so that the lines fall within its
// lifetime. Window rectangles go in measured from the top of a screen 1080 high and come out
// measured from its bottom, which is why expected positions differ from the ones added.
TEST(CollectRunningApps, SkipsWhatIsNoWorkspaceApplication) {
  CaptureFixture f;
  f.add({.pid = 1, .appIdentity = "org.example.Editor", .localizedName = "Editor"});
  f.add({.pid = 2, .appIdentity = "org.example.Tool", .bundlePath = "", .localizedName = "Tool"});
  // Goes to the application list directly, because the fixture's own add fills in a path: Editor
  // gets one below without naming it. This entry has to stay without any.
  f.apps.add({.pid = 3, .appIdentity = "org.example.NoPath", .localizedName = "NoPath"});
  f.add({.pid = 4, .appIdentity = "org.example.Nameless", .localizedName = ""});
  f.add({.pid = 5, .localizedName = "Activity Monitor"});
  f.add({.pid = 6, .localizedName = "Larchwise Helper"});
  f.add({.pid = 7, .appIdentity = "org.mozilla.firefox", .localizedName = "Firefox"});
  f.add({.pid = 8, .appIdentity = "com.apple.finder", .localizedName = "Files"});
  f.add({.pid = 9, .localizedName = "Unknown Tool"});  // no identity: still captured
  auto apps = collectOpenDocumentsOfRunningApps(f.sources);
  // Of the nine processes only 1 and 9 remain, in the order they were added. A missing identity
  // alone does not exclude a process, while a missing path or name does.
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].name, "Editor");
  EXPECT_EQ(apps[0].path, "/usr/share/applications/Editor.desktop");
  EXPECT_EQ(apps[1].name, "Unknown Tool");
}

TEST(CollectRunningApps, AHiddenApplicationIsCapturedDisabled) {
  CaptureFixture f;
  f.add({.pid = 1, .localizedName = "Editor", .isHidden = true});
  f.window(10, 1, {100, 100, 800, 600}, true);
  log::Capture lines;
  auto apps = collectOpenDocumentsOfRunningApps(f.sources);
  ASSERT_EQ(apps.size(), 1u);
  // Hiding only turns the entry off; its window size is still saved.
  EXPECT_FALSE(apps[0].isEnabled);
  EXPECT_EQ(apps[0].savedWindowSize, (Size{800, 600}));
  EXPECT_TRUE(
      lines.contains("  \U0001F4F1 Captured app: Editor - Monitor: Monitor 1, Arrangement: none (raw frames captured), "
                     "Visible: false"));
  // Captured placement must not look like a choice the user made, so both flags stay false.
  EXPECT_FALSE(apps[0].desktopWasUserAssigned || apps[0].monitorWasUserAssigned);
}

TEST(CollectRunningApps, EachTerminalKeepsTheCommandItWasStartedToRun) {
  CaptureFixture f;
  f.add({.pid = 1, .localizedName = "XTerm"});
  f.add({.pid = 2, .localizedName = "XTerm"});
  f.add({.pid = 3, .localizedName = "Editor"});
  // Two processes share the name XTerm, so the answer has to be looked up by process; matching by
  // name would give both the same command.
  f.sources.terminalCommand = [](const platform::RunningApplication& app) -> std::optional<std::string> {
    if (app.pid == 1) return "mysql -p's3cret'";
    return std::nullopt;
  };
  log::Capture lines;
  auto apps = collectOpenDocumentsOfRunningApps(f.sources);
  ASSERT_EQ(apps.size(), 3u);
  ASSERT_EQ(apps[0].customOptions.size(), 1u);
  const AppOption& command = apps[0].customOptions[0];
  EXPECT_EQ(command.name, "Startup Command");
  EXPECT_EQ(command.type, AppOptionType::terminalCommand);
  EXPECT_EQ(command.value, "mysql -p's3cret'");
  EXPECT_TRUE(command.isEnabled);
  // No command means no option at all, not an option with an empty value.
  EXPECT_TRUE(apps[1].customOptions.empty());
  EXPECT_TRUE(apps[2].customOptions.empty());
  EXPECT_TRUE(lines.contains("  \u2328\uFE0F Captured the command XTerm runs"));
  // A command line can carry a password. It is kept word for word in the option, but the log names
  // only the application.
  EXPECT_FALSE(lines.contains("s3cret"));
}

TEST(CaptureAppWindows, TheLargestRealWindowLeadsAndEveryRealFrameIsKept) {
  CaptureFixture f;
  auto& app = f.add({.pid = 1, .localizedName = "Editor"});
  f.window(10, 1, {10, 10, 400, 300});
  f.window(11, 1, {100, 50, 1000, 700});
  f.window(12, 1, {0, 0, 600, 500});
  f.window(13, 1, {0, 0, 900, 30});  // a strip
  log::Capture lines;
  auto state = captureAppWindows(f.sources, app);
  EXPECT_EQ(state.monitorName, "Monitor 1");
  // The saved y is the distance from the screen's bottom to the window's bottom edge: 1080 - 50 -
  // 700 = 330.
  EXPECT_EQ(state.position, (Point{100, 1080 - 50 - 700}));
  EXPECT_EQ(state.size, (Size{1000, 700}));
  // Largest area first, whatever the order of adding: 700000, 300000, then 120000. The strip is
  // left out although it is wider than two of the kept windows.
  EXPECT_EQ(state.frames, (std::vector<Rect>{{100, 330, 1000, 700}, {0, 580, 600, 500}, {10, 770, 400, 300}}));
  EXPECT_TRUE(lines.contains("900\u00D730 \u2014 SKIPPED (off-screen, thin bar, or too small to be a real window)"));
  EXPECT_TRUE(lines.contains("  \U0001F4BE Saved 3 window frame(s) for 'Editor'"));
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE/AX] end PID=1 elapsed=0.0s"));
}

TEST(CaptureAppWindows, FallsBackToTheWindowListAndEndsEmptyWhenNothingIsReal) {
  struct Case {
    const char* name;
    std::vector<Rect> windows;
    const char* branch;
  };
  // Each small window fails on one dimension only, so width and height are both shown to matter.
  // The log tells a process without windows from one whose windows were all refused; both then try
  // the window list.
  std::vector<Case> cases{
      {"no windows at all", {}, "AX unavailable for 'Editor' (likely on a different Space)"},
      {"one window 150 wide", {{10, 10, 150, 400}}, "No usable AX window for 'Editor'"},
      {"one window 80 high", {{10, 10, 400, 80}}, "No usable AX window for 'Editor'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureFixture f;
    auto& app = f.add({.pid = 1, .localizedName = "Editor"});
    WindowNumber n = 10;
    for (const auto& r : c.windows) f.window(n++, 1, r);
    log::Capture lines;
    // Equal to a default state, so a failed capture leaves no half-filled fields behind.
    EXPECT_EQ(captureAppWindows(f.sources, app), CapturedWindowState{});
    EXPECT_TRUE(lines.contains(c.branch));
    EXPECT_TRUE(lines.contains("CGWindowList fallback found no real window for 'Editor' (all filtered)"));
  }
}

TEST(CaptureWindowsFromWindowList, KeepsRealWindowsOfTheProcess) {
  CaptureFixture f;
  auto& app = f.add({.pid = 1, .localizedName = "Editor"});
  f.window(10, 1, {100, 50, 1000, 700});
  // Larger than the process's own window, so it would lead the result if the owner were not
  // compared.
  f.window(11, 2, {0, 0, 1500, 900});  // another process
  log::Capture lines;
  auto state = captureWindowsFromWindowList(f.sources, app);
  EXPECT_EQ(state.frames, (std::vector<Rect>{{100, 330, 1000, 700}}));
  EXPECT_EQ(state.position, (Point{100, 330}));
  EXPECT_TRUE(lines.contains("  \U0001F4BE [CGWindowList] Saved 1 window frame(s) for 'Editor'"));
}

TEST(IsCapturableWindowEntry, TheHiddenPlaceholderOnlyWhenOffScreen) {
  const double H = 1080;
  // A 500 by 500 square in the left corner with its top at 1080 - 500 = 580, so it ends exactly at
  // the screen's bottom. Size, place and being off-screen must coincide for it to be refused.
  platform::WindowListEntry placeholder{.windowNumber = 1, .layer = 0, .bounds = {0, H - 500, 500, 500}, .ownerPid = 7};
  EXPECT_FALSE(isCapturableWindowEntry(placeholder, 7, H));
  placeholder.isOnscreen = true;
  EXPECT_TRUE(isCapturableWindowEntry(placeholder, 7, H));
  // The same size moved 10 to the right is no longer the placeholder, so it counts even though it
  // is not marked as on screen.
  platform::WindowListEntry elsewhere{.windowNumber = 2, .layer = 0, .bounds = {10, H - 500, 500, 500}, .ownerPid = 7};
  EXPECT_TRUE(isCapturableWindowEntry(elsewhere, 7, H));
  EXPECT_FALSE(isCapturableWindowEntry(elsewhere, 8, H)) << "another process's window";
  elsewhere.layer = 3;
  EXPECT_FALSE(isCapturableWindowEntry(elsewhere, 7, H)) << "a panel above the ordinary windows";
}

}  // namespace
}  // namespace lw
