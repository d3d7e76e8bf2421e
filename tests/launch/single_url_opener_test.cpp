/*
 * Checks the routes a single URL takes into a workspace. For Firefox it is opened as a one-URL
 * group on the browser queue. For another installed browser, or a workspace without browsers, the
 * workspace's browsers are started first, and the URL is handed over after they report completion
 * and a further delay. A browser that is not installed ends in an alert. The injected callbacks
 * append to one list of calls, so the tests can compare both content and order.
 */
#include "launch/single_url_opener.h"
#include "launch/launch_timings.h"

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/log.h"
#include "model/browser_profile.h"
#include "model/browser_type.h"
#include "support/app_tree.h"
#include "support/launch_fakes.h"

namespace lw {
namespace {

using Strings = std::vector<std::string>;

struct SingleUrlFixture : ::testing::Test {
  testing::AppTree tree;
  FakeClock clock;
  ManualExecutor main{clock};
  // The queue is separate from `main`, so a test can tell on which of them work was placed. Both
  // share one clock.
  ManualExecutor browserQueue{clock};
  testing::FakeOwnWindow ownWindow;
  testing::RecordingErrorAlerts alerts;
  BrowserLocator browsers{{tree.root(), tree.folders()}, clock};
  Strings calls;
  // Holds the completion callback of the browser start, so a test decides when the browsers count
  // as started.
  std::function<void()> browsersDone;
  std::unique_ptr<SingleUrlOpener> opener = std::make_unique<SingleUrlOpener>(SingleUrlOpener::Dependencies{
      main, browserQueue, ownWindow, alerts, browsers,
      [this](const BrowserGroup& group, const BrowserProfile&) {
        std::string urls;
        for (const auto& u : group.urls()) urls += " " + u;
        // The suffix shows whether the group still carries per-window URL lists.
        calls.push_back("group" + urls + (group.windowURLs() ? " +windows" : ""));
      },
      [this](const BrowserProfile& workspace, std::function<void()> done) {
        calls.push_back("browsers of " + workspace.name);
        browsersDone = std::move(done);
      },
      [this](const Strings& urls, const BrowserProfile&) { calls.push_back("hand over " + urls.front()); }});

  static BrowserProfile workspaceOf(BrowserType type) {
    BrowserProfile p;
    p.name = "Work";
    BrowserGroup g(Uuid::random(), {"https://a.example"}, WindowURLLists{{"https://a.example"}});
    g.browserType = type;
    p.browsers.push_back(g);
    return p;
  }
};

TEST_F(SingleUrlFixture, FirefoxOpensTheURLAloneInTheFirstGroupsProfileOnTheBrowserQueue) {
  ownWindow.present = true;
  opener->openSingleURL("https://b.example", workspaceOf(BrowserType::firefox));
  // The call itself opens nothing; the work waits until the browser queue runs.
  EXPECT_TRUE(calls.empty());
  browserQueue.runUntilIdle();
  main.runUntilIdle();
  // The group's per-window lists no longer match its one URL, so they are dropped.
  EXPECT_EQ(calls, Strings{"group https://b.example"});
  // The own window stays up on this route even though it is present, unlike on the Chrome route.
  EXPECT_EQ(ownWindow.minimized, 0);
}

TEST_F(SingleUrlFixture, AnotherBrowserStartsTheWorkspacesBrowsersThenGetsTheURLHalfASecondLater) {
  // The locator must find this file, or the launch would end in the alert shown for Brave below.
  tree.writeExecutable(std::string(defaultExecutablePath(BrowserType::chrome)));
  ownWindow.present = true;
  log::Capture lines;
  opener->openSingleURL("https://b.example", workspaceOf(BrowserType::chrome));
  main.runUntilIdle();
  EXPECT_EQ(ownWindow.minimized, 1);
  EXPECT_TRUE(lines.contains("🌐 Opening single URL: https://b.example"));
  EXPECT_TRUE(lines.contains("✅ Larchwise app minimized (URL launch)"));
  ASSERT_EQ(calls, Strings{"browsers of Work"});
  // The delay counts from this completion, not from the opening call. After 0.4 s the URL is still
  // held back, and the further 0.1 s makes up the half second.
  browsersDone();
  clock.advance(Seconds(0.4));
  main.runUntilIdle();
  EXPECT_EQ(calls.size(), 1u);
  main.advanceBy(Seconds(0.1));
  EXPECT_EQ(calls, (Strings{"browsers of Work", "hand over https://b.example"}));
}

TEST_F(SingleUrlFixture, ABrowserThatIsNotInstalledIsAnAlertAndStartsNothing) {
  opener->openSingleURL("https://b.example", workspaceOf(BrowserType::brave));
  main.runUntilIdle();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(alerts.alerts, Strings{"Browser Not Found: Brave Browser is not installed on this system."});
}

// With no first group there is no browser to look for, so no alert can arise, and the URL follows
// the same start, wait and hand-over route.
TEST_F(SingleUrlFixture, AWorkspaceWithoutBrowsersHandsTheURLToTheDefaultOpener) {
  BrowserProfile empty;
  empty.name = "Plain";
  opener->openSingleURL("https://b.example", empty);
  ASSERT_EQ(calls, Strings{"browsers of Plain"});
  browsersDone();
  main.advanceBy(launch_timings::urlHandOverDelay);
  EXPECT_EQ(calls.back(), "hand over https://b.example");
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(SingleUrlFixture, NothingIsHandedOverOnceTheOpenerIsGone) {
  BrowserProfile empty;
  empty.name = "Plain";
  opener->openSingleURL("https://b.example", empty);
  // The completion callback outlives the opener here. Calling it must neither touch the destroyed
  // object nor lead to a hand-over.
  opener.reset();
  browsersDone();
  main.advanceBy(Seconds(1));
  EXPECT_EQ(calls, Strings{"browsers of Plain"});
}

}  // namespace
}  // namespace lw
