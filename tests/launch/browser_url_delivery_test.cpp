/*
 * Checks what reaches the process runner or the URL opener when links go to a running browser, to
 * a workspace's first browser, or out as deep links. The fixture tests drive BrowserUrlDelivery
 * with fakes, then compare recorded arguments and log lines, so each log::Capture is made before
 * the call whose lines it should hold. The last test works without the fixture: it runs
 * XdgUrlOpener on a fake clock that a second thread moves while the call blocks.
 */
#include "launch/browser_url_delivery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/clock.h"
#include "base/log.h"
#include "platform/apps/url_opener.h"
#include "platform/apps/xdg_url_opener.h"
#include "platform/process/fake_process_runner.h"
#include "support/app_tree.h"

namespace lw {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

struct DeliveryFixture : ::testing::Test {
  testing::AppTree tree;
  FakeClock clock;
  BrowserLocator browsers{{tree.root(), tree.folders()}, clock};
  platform::FakeProcessRunner runner;
  platform::FakeUrlOpener opener;
  BrowserUrlDelivery delivery{runner, opener, browsers};

  // Groups keep the order of the types, so the first type given is the workspace's first browser;
  // an empty list gives a profile without browsers.
  BrowserProfile workspaceWith(std::vector<BrowserType> types) {
    BrowserProfile p;
    for (auto t : types) {
      BrowserGroup g(Uuid::random());
      g.browserType = t;
      p.browsers.push_back(g);
    }
    return p;
  }
};

TEST_F(DeliveryFixture, RunningBrowsersGetOneNewWindowPerListOrAWarning) {
  struct Case {
    BrowserType type;
    bool spawns;
    bool warns;
  };
  const std::vector<Case> cases = {
      {BrowserType::chrome, true, false},  {BrowserType::brave, true, false}, {BrowserType::edge, true, false},
      {BrowserType::vivaldi, true, false}, {BrowserType::opera, true, false}, {BrowserType::firefox, false, false},
      {BrowserType::safari, false, true},  {BrowserType::arc, false, true},   {BrowserType::duckduckgo, false, true},
      {BrowserType::orion, false, true},   {BrowserType::none, false, true},
  };
  // The first list loses "-x" and opens its two other links in one window, the empty list and
  // {"foo"} open none, and the last opens a second window: two spawns, two rejections.
  const std::vector<Strings> windows = {{"https://a", "-x", "https://b"}, {}, {"foo"}, {"https://c"}};
  for (const auto& c : cases) {
    const std::string name(json::enumText(c.type));
    SCOPED_TRACE(name);
    // A new runner for each browser keeps the calls of earlier cases out of the count.
    platform::FakeProcessRunner fresh;
    BrowserUrlDelivery d(fresh, opener, browsers);
    log::Capture logs;
    d.openURLsInRunningBrowser(c.type, windows);
    if (c.spawns) {
      const std::string exe = browsers.executablePath(c.type);
      EXPECT_THAT(fresh.argvs(), ElementsAre(Strings{exe, "--new-window", "https://a", "https://b"},
                                             Strings{exe, "--new-window", "https://c"}));
      EXPECT_EQ(logs.count("not an absolute URL with a scheme"), 2u) << "-x and foo";
    } else {
      EXPECT_TRUE(fresh.calls().empty());
    }
    EXPECT_EQ(logs.contains("⚠️ Opening URLs in existing window not yet supported for " + name), c.warns);
  }
}

TEST_F(DeliveryFixture, SingleUrlsGoToTheFirstBrowserOfTheWorkspace) {
  log::Capture logs;
  delivery.openURLsWithWorkspaceBrowser({"https://a", "foo", "-x"},
                                        workspaceWith({BrowserType::firefox, BrowserType::chrome}));
  EXPECT_THAT(runner.argvs(), ElementsAre(Strings{browsers.executablePath(BrowserType::firefox), "https://a"}));
  EXPECT_TRUE(logs.contains("URLs opened: https://a, foo, -x"));

  runner.spawnFailure = "No such file or directory";
  // A workspace without browsers still leads to a spawn attempt, which is why the runner's reason
  // shows up in the log.
  delivery.openURLsWithWorkspaceBrowser({"https://b"}, workspaceWith({}));
  EXPECT_TRUE(logs.contains("Failed to open URL https://b: No such file or directory"));
}

TEST_F(DeliveryFixture, DeepLinksAreCheckedOpenedAndReported) {
  log::Capture logs;
  // With each open failing, the second valid link is still tried after the first.
  opener.answer = platform::UrlOpener::Result::failed;
  delivery.openDeeplinks({"-x", "foo", "slack://open", "https://a"});
  EXPECT_THAT(opener.opened, ElementsAre("slack://open", "https://a"));
  EXPECT_THAT(logs.lines(), ElementsAre("❌ Invalid deeplink URL: -x", "❌ Invalid deeplink URL: foo",
                                        "🔗 Opening deeplink: slack://open", "❌ Failed to open deeplink: slack://open",
                                        "🔗 Opening deeplink: https://a", "❌ Failed to open deeplink: https://a"));
  opener.answer = platform::UrlOpener::Result::opened;
  delivery.openDeeplinks({"https://a"});
  EXPECT_TRUE(logs.contains("✅ Successfully opened deeplink: https://a"));
}

TEST(XdgUrlOpener, TheExitStatusDecidesAndTheWaitIsBounded) {
  FakeClock clock;
  platform::FakeProcessRunner runner;
  platform::XdgUrlOpener opener(runner, clock);
  using Result = platform::UrlOpener::Result;

  runner.exitAtOnce = platform::ProcessExit{.exitCode = 0};
  EXPECT_EQ(opener.open("https://a"), Result::opened);
  EXPECT_THAT(runner.argvs().back(), ElementsAre("xdg-open", "https://a"));
  runner.exitAtOnce = platform::ProcessExit{.exitCode = 4};
  EXPECT_EQ(opener.open("https://a"), Result::failed);
  // The runner would still answer with exit code 4 here, so the result alone proves nothing; the
  // unchanged count of two calls does.
  EXPECT_EQ(opener.open("-x"), Result::failed);
  EXPECT_EQ(runner.calls().size(), 2u) << "an option-like text is never handed on";

  // A handler that stays in the foreground is waited for 10 s, never killed.
  runner.exitAtOnce.reset();
  std::atomic<bool> returned{false};
  // open() waits on the fake clock and blocks this thread, so another thread has to move the time
  // in steps of one second.
  std::thread later([&] {
    while (!returned) {
      clock.advance(Seconds(1));
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(opener.open("https://b"), Result::pending);
  // Must be set before the join, or the loop never ends.
  returned = true;
  later.join();

  runner.spawnFailure = "not found";
  EXPECT_EQ(opener.open("https://c"), Result::failed);
}

}  // namespace
}  // namespace lw
