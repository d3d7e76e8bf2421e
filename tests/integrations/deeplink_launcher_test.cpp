// Firing quick links on virtual time, with fake running applications and a fake URL opener.

#include "integrations/deeplink_launcher.h"

#include <gtest/gtest.h>

#include <map>

#include "base/executor.h"
#include "model/application_info.h"
#include "model/quick_link.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/url_opener.h"

namespace lw {
namespace {

// Members are built in the order written and destroyed in reverse. The clock therefore comes
// before the executors, and the fakes before the launcher that is given them.
struct DeeplinkLauncherTest : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  ManualExecutor worker{clock};
  platform::FakeRunningApplications running;
  platform::FakeUrlOpener urls;
  // Two desktop files share the identity "slack", so both match a Slack link and the order of the
  // workspace list decides between them. A path not listed here has no identity.
  std::map<std::string, std::string> identityAt{
      {"/apps/slack.desktop", "slack"}, {"/apps/slack-beta.desktop", "slack"}, {"/apps/code.desktop", "code"}};
  std::vector<std::string> started;
  // Read when the application is started, so a test has to set it before the launcher gets that
  // far. Empty stands for a successful start.
  std::optional<std::string> startError;
  AppDeeplinkLauncher launcher{{
      .main = main,
      .worker = worker,
      .running = running,
      .urls = urls,
      .openApplication =
          [this](const ApplicationInfo& app, std::function<void(std::optional<std::string>)> done) {
            started.push_back(app.name);
            // The answer comes inside the call itself, so the launcher has to cope with a start
            // that reports back before openApplication returns.
            done(startError);
          },
      .appIdentityAtPath = [this](const std::string& path) -> std::optional<std::string> {
        auto it = identityAt.find(path);
        if (it == identityAt.end()) return std::nullopt;
        return it->second;
      },
  }};

  // The beta entry stands first on purpose: it is the one expected to start.
  std::vector<ApplicationInfo> apps{app("Slack Beta", "/apps/slack-beta.desktop"), app("Slack", "/apps/slack.desktop")};
  int completions = 0;
  std::optional<std::string> error;

  static ApplicationInfo app(std::string name, std::string path) {
    ApplicationInfo a;
    a.name = std::move(name);
    a.path = std::move(path);
    return a;
  }
  // The link carries the preset's own identity while the desktop files and the running application
  // say "slack". They only match if identities are compared through the preset.
  static QuickLink presetLink(std::string url = "slack://channel?team=T1&id=C2") {
    QuickLink l;
    l.name = "Standup";
    l.url = std::move(url);
    l.appIdentity = "com.tinyspeck.slackmacgap";
    l.presetActionId = "open-channel";
    return l;
  }
  static QuickLink plainLink(std::string url) {
    QuickLink l;
    l.name = "Link";
    l.url = std::move(url);
    return l;
  }
  // Counts the answers and keeps the latest error, which lets tests see a second or missing
  // completion. Neither value is reset between calls.
  DeeplinkFiring fire(const QuickLink& link, DeeplinkTrigger trigger = DeeplinkTrigger::click) {
    return launcher.fire(link, apps, trigger, [this](std::optional<std::string> e) {
      ++completions;
      error = std::move(e);
    });
  }
  // Drains both executors in turn, because work on one can post to the other. The sum makes both
  // run in each round, where a short-circuiting "or" could leave one out. Time does not move here;
  // tests advance it themselves.
  void settle() {
    while (main.runUntilIdle() + worker.runUntilIdle() > 0) {
    }
  }
  void runSlack() { running.add({.pid = 42, .appIdentity = "slack", .localizedName = "Slack"}); }
};

TEST_F(DeeplinkLauncherTest, RunningApplicationGetsTheLinkAtOnce) {
  runSlack();
  fire(presetLink());
  settle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(error, std::nullopt);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(urls.opened, std::vector<std::string>{"slack://channel?team=T1&id=C2"});
  // Shows that the scheme's handler is looked up before the link is opened.
  EXPECT_EQ(urls.queriedSchemes, std::vector<std::string>{"slack"});
}

TEST_F(DeeplinkLauncherTest, ApplicationOutsideTheWorkspaceIsNotFound) {
  // One entry has a different identity and the other has none. Neither may be started in place of
  // Slack.
  apps = {app("Code", "/apps/code.desktop"), app("Gone", "/apps/missing.desktop")};
  fire(presetLink());
  settle();
  EXPECT_EQ(error, "App with bundle ID com.tinyspeck.slackmacgap not found in profile");
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(urls.opened.empty());
}

TEST_F(DeeplinkLauncherTest, StartsTheFirstMatchingEntryAndOpensOnceItRuns) {
  fire(presetLink());
  settle();
  EXPECT_EQ(started, std::vector<std::string>{"Slack Beta"});
  // Fifteen checks in 3 seconds means one every 0.2 seconds. At 0.4 the application is still
  // absent; it appears after that, and the check at 0.6 finds it.
  main.advanceBy(Seconds(0.4));
  settle();
  EXPECT_EQ(completions, 0);
  runSlack();
  main.advanceBy(Seconds(0.2));
  settle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(urls.opened.size(), 1u);
}

TEST_F(DeeplinkLauncherTest, ApplicationThatNeverAppearsTimesOutAfterFifteenChecks) {
  fire(presetLink());
  settle();
  // By 2.9 seconds fourteen checks have run, the last at 2.8. The fifteenth at 3.0 gives up.
  main.advanceBy(Seconds(2.9));
  settle();
  EXPECT_EQ(completions, 0);
  main.advanceBy(Seconds(0.1));
  settle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(error, "Slack Beta did not launch within 3 seconds");
  EXPECT_TRUE(urls.opened.empty());
  // No timer may stay behind once the answer has been given.
  EXPECT_EQ(main.pendingCount(), 0u);
}

// The starter's text is handed on unchanged, and without waiting: the clock never moves in this
// test.
TEST_F(DeeplinkLauncherTest, FailedStartIsPassedOn) {
  startError = "The desktop file has no Exec line";
  fire(presetLink());
  settle();
  EXPECT_EQ(error, "The desktop file has no Exec line");
  EXPECT_TRUE(urls.opened.empty());
}

TEST_F(DeeplinkLauncherTest, CancelledWhileWaitingOpensNothing) {
  auto firing = fire(presetLink());
  settle();
  main.advanceBy(Seconds(0.4));
  firing.cancel();
  runSlack();
  // Goes past both the next check and the time limit. Neither may open the link or complete a
  // second time, though the application is running by now.
  main.advanceBy(Seconds(3));
  settle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(error, AppDeeplinkLauncher::cancelledText);
  EXPECT_TRUE(urls.opened.empty());
}

TEST_F(DeeplinkLauncherTest, OnlyAbsoluteURLsReachTheOpener) {
  // A scheme has to start with a letter, so "-x:y" fails despite its colon. A leading space is not
  // trimmed away. Texts that look like command options are refused before the opener sees them.
  for (const char* url : {"", "relative/path", "--help", "-x:y", "slack", " slack://x"}) {
    completions = 0;
    fire(plainLink(url));
    settle();
    EXPECT_EQ(completions, 1) << url;
    EXPECT_EQ(error, std::string("Invalid URL: ") + url);
  }
  EXPECT_TRUE(urls.opened.empty());
  EXPECT_TRUE(urls.queriedSchemes.empty());
}

// Two failures give the same message: no handler for the scheme, where nothing is opened, and an
// opener that reports failure. The scheme is compared in lower case, so "Figma" is found in the
// unhandled list as "figma".
TEST_F(DeeplinkLauncherTest, SchemeNobodyHandlesFails) {
  urls.unhandledSchemes = {"figma"};
  fire(plainLink("Figma://file/abc"));
  settle();
  EXPECT_EQ(error, "No application can open figma links");
  EXPECT_TRUE(urls.opened.empty());

  urls.answer = platform::UrlOpener::Result::failed;
  fire(plainLink("obsidian://open?vault=x"));
  settle();
  EXPECT_EQ(error, "No application can open obsidian links");

  // The opener still running counts as handed over: it may be the application itself.
  urls.answer = platform::UrlOpener::Result::pending;
  fire(plainLink("obsidian://open?vault=x"));
  settle();
  EXPECT_EQ(error, std::nullopt);
}

TEST_F(DeeplinkLauncherTest, PlainLinksAndHalfPresetLinksSkipTheApplication) {
  // Waiting for an application takes both an identity and an action id. With the action id gone,
  // the link is opened directly even though Slack is not running.
  QuickLink noAction = presetLink();
  noAction.presetActionId.reset();
  fire(noAction);
  fire(plainLink("https://example.com/a b"));
  settle();
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(error, std::nullopt);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(urls.opened.size(), 2u);
  EXPECT_EQ(urls.queriedSchemes, std::vector<std::string>{"slack"});  // web links rely on the opener's fallback
}

TEST_F(DeeplinkLauncherTest, FileLinksOpenOnAClickButNotOnWorkspaceLaunch) {
  fire(plainLink("file:///home/me/run.sh"), DeeplinkTrigger::workspaceLaunch);
  settle();
  EXPECT_EQ(error, "Invalid URL: file:///home/me/run.sh");
  EXPECT_TRUE(urls.opened.empty());
  // Capitals in the scheme do not get round the rule for workspace launches.
  fire(plainLink("FILE:///home/me/notes.txt"), DeeplinkTrigger::workspaceLaunch);
  settle();
  EXPECT_TRUE(urls.opened.empty());
  fire(plainLink("file:///home/me/notes.txt"));
  settle();
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(urls.opened, std::vector<std::string>{"file:///home/me/notes.txt"});
}

}  // namespace
}  // namespace lw
