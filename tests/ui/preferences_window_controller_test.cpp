/*
 * Checks how the controller keeps at most one Preferences window and how it brings back the main
 * window, with fakes for the toolkit. The fake factory and its windows write to one log, so
 * building and fronting can be compared in order; the fake application keeps a separate one. Work
 * the controller puts off waits in the manual executor until a test runs it, which makes the
 * moment before a delayed close observable.
 */
#include "ui/main/preferences_window_controller.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/notification_center.h"
#include "ui/main/open_main_window_handler.h"

namespace lw {
namespace {

// Holds a reference to the factory's log, so the factory has to outlive its windows.
struct FakeWindow final : PreferencesWindow {
  explicit FakeWindow(std::function<void()> willClose, std::vector<std::string>& log)
      : willClose(std::move(willClose)), log(log) {}
  void makeKeyAndOrderFront() override { log.push_back("front"); }
  // Like the toolkit: closing tells the delegate, which may release this object.
  void close() override {
    // The call may destroy this window and the willClose member with it; the local copy keeps the
    // callable alive until it returns.
    auto tell = willClose;
    tell();
  }
  std::function<void()> willClose;
  std::vector<std::string>& log;
};

struct FakeFactory final : PreferencesWindowFactory {
  std::unique_ptr<PreferencesWindow> makeWindow(std::function<void()> willClose) override {
    ++made;
    log.push_back("build");
    auto window = std::make_unique<FakeWindow>(std::move(willClose), log);
    // A plain pointer beside the owner's unique_ptr: it is valid only until the controller lets
    // the window go.
    last = window.get();
    return window;
  }
  int made = 0;
  FakeWindow* last = nullptr;
  std::vector<std::string> log;
};

struct FakeApplication final : ApplicationWindows {
  void unhide() override { log.push_back("unhide"); }
  void activate() override { log.push_back("activate"); }
  std::vector<Window> windows() override { return list; }
  void makeKeyAndOrderFront(std::size_t index) override { log.push_back("front:" + std::to_string(index)); }
  std::vector<Window> list;
  std::vector<std::string> log;
};

// The controller comes last because it is built from the members above it, and so it is also
// destroyed before them.
struct PreferencesController : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  NotificationCenter notifications;
  FakeFactory factory;
  FakeApplication application;
  std::vector<SettingsTab> storedTabs;
  int newMainWindows = 0;
  int selectTabNotices = 0;
  Subscription notices = notifications.addObserver(PreferencesWindowController::kSelectTabNotification,
                                                   [this](const auto&) { ++selectTabNotices; });
  PreferencesWindowController controller{{factory, application, notifications, main,
                                          [this](SettingsTab tab) { storedTabs.push_back(tab); },
                                          [this] { ++newMainWindows; }}};

  // The handler is set through a free function and not on the fixture, so it would outlast a test.
  // Clearing it on both sides keeps one test's handler, and the locals it refers to, out of the
  // next.
  void SetUp() override { setOpenMainWindowHandler({}); }
  void TearDown() override { setOpenMainWindowHandler({}); }
};

TEST_F(PreferencesController, SecondRequestFrontsTheOneWindow) {
  controller.showPreferences();
  controller.showPreferences();
  EXPECT_EQ(factory.made, 1);
  EXPECT_EQ(factory.log, (std::vector<std::string>{"build", "front", "front"}));
  EXPECT_EQ(application.log, (std::vector<std::string>{"unhide", "activate", "unhide", "activate"}));
  EXPECT_EQ(selectTabNotices, 0);
  EXPECT_TRUE(storedTabs.empty());
}

TEST_F(PreferencesController, TabIsStoredAndAnnouncedOnlyToAnOpenWindow) {
  struct Case {
    bool open;
    std::optional<SettingsTab> tab;
    int notices;
    std::vector<SettingsTab> stored;
  };
  // A requested tab is stored whether or not a window is open, but the notice goes out only in the
  // second case, where a window is there to hear it. A new window has no need of it, as the tab is
  // already stored when it opens.
  const Case cases[] = {
      {false, SettingsTab::sync, 0, {SettingsTab::sync}},
      {true, SettingsTab::privacy, 1, {SettingsTab::privacy}},
      {true, std::nullopt, 0, {}},
      {false, std::nullopt, 0, {}},
  };
  for (const Case& c : cases) {
    // A new controller for each case, so no window is carried over from the case before.
    PreferencesWindowController fresh{
        {factory, application, notifications, main, [this](SettingsTab tab) { storedTabs.push_back(tab); }, {}}};
    if (c.open) fresh.showPreferences();
    // Cleared after the window was opened, so that only the request under test is counted.
    factory.made = 0;
    selectTabNotices = 0;
    storedTabs.clear();
    fresh.showPreferences(c.tab);
    EXPECT_EQ(selectTabNotices, c.notices) << c.open;
    EXPECT_EQ(storedTabs, c.stored) << c.open;
    EXPECT_EQ(factory.made, c.open ? 0 : 1);
    EXPECT_TRUE(fresh.hasWindow());
  }
}

TEST_F(PreferencesController, ClosingForgetsTheWindowAndTheNextRequestBuildsANewOne) {
  controller.showPreferences();
  factory.last->close();  // the close button
  // The window is forgotten during close itself, before the executor has run anything.
  EXPECT_FALSE(controller.hasWindow());
  main.runUntilIdle();
  controller.showPreferences(SettingsTab::about);
  EXPECT_EQ(factory.made, 2);
  EXPECT_EQ(selectTabNotices, 0);

  // Escape in the settings view closes on the next turn, not under the key press.
  controller.closeWindowLater();
  EXPECT_TRUE(controller.hasWindow());
  main.runUntilIdle();
  EXPECT_FALSE(controller.hasWindow());
  controller.closeWindowLater();
  main.runUntilIdle();  // nothing to close
  controller.showPreferences();
  // The close request without a window built nothing, so the count rises from 2 to 3 only by the
  // last request.
  EXPECT_EQ(factory.made, 3);
}

TEST_F(PreferencesController, ShowMainWindowFrontsTheMainWindowElseReopensIt) {
  using W = ApplicationWindows::Window;
  struct Case {
    const char* name;
    std::vector<W> windows;
    bool handlerInstalled;
    std::vector<std::string> log;
    std::vector<std::string> handled;
    int newMainWindows;
  };
  // A window qualifies when its title matches exactly and its flag is true. In the first case
  // index 1 has the title but not the flag, so index 2 is fronted. A longer title or different
  // capitals do not match; then the handler is asked for "main", and with no handler the
  // new-window callback runs instead.
  const Case cases[] = {
      {"open behind a panel of the same title",
       {{"Preferences", true}, {"Larchwise", false}, {"Larchwise", true}},
       true,
       {"unhide", "front:2", "activate"},
       {},
       0},
      {"only other windows, handler installed",
       {{"Preferences", true}, {"Welcome to Larchwise", true}, {"larchwise", true}},
       true,
       {"unhide", "activate"},
       {"main"},
       0},
      {"nothing, before any root view appeared", {}, false, {"unhide", "activate"}, {}, 1},
  };
  for (const Case& c : cases) {
    application.list = c.windows;
    application.log.clear();
    newMainWindows = 0;
    std::vector<std::string> handled;
    // Set again in every round, because the lambda refers to the handled list of this round alone.
    setOpenMainWindowHandler(c.handlerInstalled
                                 ? OpenWindowAction([&handled](const std::string& scene) { handled.push_back(scene); })
                                 : OpenWindowAction{});
    controller.showMainWindow();
    EXPECT_EQ(application.log, c.log) << c.name;
    EXPECT_EQ(handled, c.handled) << c.name;
    EXPECT_EQ(newMainWindows, c.newMainWindows) << c.name;
  }
}

}  // namespace
}  // namespace lw
