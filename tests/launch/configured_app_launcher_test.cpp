// Starting a workspace's applications with their options and credentials, and their placement
// once their window is there.

#include "launch/configured_app_launcher.h"

#include <gtest/gtest.h>

#include <future>

#include "base/log.h"
#include "base/serial_queue.h"
#include "launch/browser_url_delivery.h"
#include "launch/desktop_reading.h"
#include "launch/launch_items.h"
#include "launch/terminal_launcher.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_application_launcher.h"
#include "platform/apps/url_opener.h"
#include "platform/process/fake_process_runner.h"
#include "support/app_tree.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using Call = platform::FakeApplicationLauncher::Call;

AppOption option(std::string name, AppOptionType type, std::string value, bool enabled = true) {
  AppOption o;
  o.name = std::move(name);
  o.type = type;
  o.value = std::move(value);
  o.isEnabled = enabled;
  return o;
}

ApplicationInfo configuredApp(std::string name, std::string path, std::vector<AppOption> options = {}) {
  ApplicationInfo a;
  a.name = std::move(name);
  a.path = std::move(path);
  a.customOptions = std::move(options);
  return a;
}

// Stands in for the disk check: only paths that begin with "/there" exist, so "/gone/notes.txt"
// does not.
bool exists(const std::string& path) { return path.starts_with("/there"); }

TEST(ConfiguredAppLauncherRules, OptionsSortIntoEnvironmentCommandsLinksAndFiles) {
  // Names become variable keys in upper case with underscores for spaces, so "api token" and "Api
  // Token" both give API_TOKEN. The second replaces the value "s3cr3t" with "visible" and also
  // takes the key off the secret list.
  auto sorted = ConfiguredAppLauncher::sortOptions(
      {
          option("api token", AppOptionType::secretField, "s3cr3t"),
          option("Api Token", AppOptionType::textField, "visible"),  // same key, later wins and is not secret
          option("db password", AppOptionType::secretField, "pw"),
          option("region", AppOptionType::dropdown, "eu"),
          option("off", AppOptionType::textField, "x", false),
          option("empty", AppOptionType::textField, ""),
          option("2fa", AppOptionType::textField, "x"),
          option("", AppOptionType::terminalCommand, "cd ~/src"),
          option("", AppOptionType::terminalCommand, "make"),
          option("", AppOptionType::deeplink, "slack://open"),
          option("", AppOptionType::folder, "/there/src"),
          option("", AppOptionType::file, "/gone/notes.txt"),
          option("", AppOptionType::file, "/there/notes.txt"),
      },
      exists);
  // The disabled option "off" and the option with an empty value leave no variable behind, not
  // even an empty one.
  EXPECT_EQ(sorted.environment,
            (std::map<std::string, std::string>{{"API_TOKEN", "visible"}, {"DB_PASSWORD", "pw"}, {"REGION", "eu"}}));
  EXPECT_EQ(sorted.secretKeys, std::set<std::string>{"DB_PASSWORD"});
  // A variable name cannot begin with a digit, so "2fa" is refused and reported as it was typed
  // instead of being altered to fit.
  EXPECT_EQ(sorted.refusedNames, std::vector<std::string>{"2fa"});
  EXPECT_EQ(sorted.commands, (std::vector<std::string>{"cd ~/src", "make"}));
  EXPECT_EQ(sorted.deeplinks, std::vector<std::string>{"slack://open"});
  // Folders and files share one list in the order they were given, and a path that does not exist
  // is dropped without being reported as a refused name.
  EXPECT_EQ(sorted.files, (std::vector<std::string>{"/there/src", "/there/notes.txt"}));
}

TEST(ConfiguredAppLauncherRules, TerminalTextHoldsOnlyTheCommands) {
  // With "; " between them, a later command runs in the shell even when an earlier one fails; no
  // commands give an empty text.
  EXPECT_EQ(ConfiguredAppLauncher::buildTerminalCommand({"cd ~/src", "make"}), "cd ~/src; make");
  EXPECT_EQ(ConfiguredAppLauncher::buildTerminalCommand({}), "");
  auto withCommand = configuredApp("Terminal", "", {option("", AppOptionType::terminalCommand, "ls")});
  EXPECT_TRUE(ConfiguredAppLauncher::hasTerminalCommand(withCommand));
  // Only an enabled command counts, so switching off the sole one makes the application count as
  // having none.
  withCommand.customOptions[0].isEnabled = false;
  EXPECT_FALSE(ConfiguredAppLauncher::hasTerminalCommand(withCommand));
}

TEST(ConfiguredAppLauncherRules, PlanFlagsGiveTheInitialDelay) {
  // A chosen Desktop gives 0.8 s, whether or not a monitor is chosen too. A monitor, an
  // arrangement or saved geometry without a Desktop gives 0.5 s. "Any Monitor" counts as no
  // preference, so the last row has no delay at all.
  struct Case {
    const char* name;
    std::string monitor;
    WindowArrangement arrangement;
    std::optional<std::int64_t> desktop;
    bool savedPosition;
    bool savedFrames;
    std::optional<double> delay;
  };
  const std::vector<Case> cases{
      {"monitor", "Monitor 2", WindowArrangement::none, {}, false, false, 0.5},
      {"arrangement", "Any Monitor", WindowArrangement::leftHalf, {}, false, false, 0.5},
      {"monitor and Desktop", "Monitor 2", WindowArrangement::none, 2, false, false, 0.8},
      {"Desktop alone", "Any Monitor", WindowArrangement::none, 3, false, false, 0.8},
      {"saved position", "Any Monitor", WindowArrangement::none, {}, true, false, 0.5},
      {"saved frames", "Any Monitor", WindowArrangement::none, {}, false, true, 0.5},
      {"nothing", "Any Monitor", WindowArrangement::none, {}, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = configuredApp("App", "/apps/app.desktop");
    a.preferredMonitor = c.monitor;
    a.windowArrangement = c.arrangement;
    a.preferredDesktop = c.desktop;
    // Position and size are set as a pair because a position alone makes no plan, as the check
    // after the loop shows.
    if (c.savedPosition) {
      a.savedWindowPosition = Point{1, 2};
      a.savedWindowSize = Size{3, 4};
    }
    if (c.savedFrames) a.savedWindowFrames = std::vector<Rect>{Rect(0, 0, 10, 10)};
    auto delay = ConfiguredAppLauncher::placementPlan(a).initialDelay();
    // The duration is turned into an optional number of seconds so that "no delay" and "a delay of
    // some length" can be compared in one expectation.
    EXPECT_EQ(delay ? std::optional<double>(delay->count()) : std::nullopt, c.delay);
  }
  auto onlyPosition = configuredApp("App", "");
  onlyPosition.savedWindowPosition = Point{1, 2};
  EXPECT_FALSE(ConfiguredAppLauncher::placementPlan(onlyPosition).initialDelay()) << "a position without a size";
}

TEST(ConfiguredAppLauncherRules, FramesAndWindowsInLogLines) {
  // Fractions are cut off towards zero: 10.7 gives 10, 800.9 gives 800, and -3.2 gives -3, where
  // rounding down would give -4.
  EXPECT_EQ(ConfiguredAppLauncher::describeFrame(Rect(10.7, -3.2, 800.9, 600)), "(10,-3) 800×600");
  // A negative width is shown by its magnitude, 50 for -50, while the origin stays at 0.
  EXPECT_EQ(ConfiguredAppLauncher::describeFrame(Rect(0, 0, -50, 20)), "(0,0) 50×20");
  // Neither NaN nor 1e300 fits an integer, and converting such a value is undefined in C++, so
  // each is written as "?" and the valid width and height are still shown.
  EXPECT_EQ(ConfiguredAppLauncher::describeFrame(Rect(std::nan(""), 1e300, 1, 1)), "(?,?) 1×1");

  platform::FakeWindowSystem windows;
  windows.addWindow({.number = 7, .pid = 3, .title = "Inbox"});
  windows.addWindow({.number = 8, .pid = 3});
  // An untitled window and a missing window must stay distinct: number 8 exists and gives an empty
  // title, number 9 was never added and gives nullopt.
  EXPECT_EQ(ConfiguredAppLauncher::windowTitleIfWindow(windows, 7), std::make_pair(std::string("Inbox"), 7u));
  EXPECT_EQ(ConfiguredAppLauncher::windowTitleIfWindow(windows, 8), std::make_pair(std::string(""), 8u));
  EXPECT_EQ(ConfiguredAppLauncher::windowTitleIfWindow(windows, 9), std::nullopt);
}

// The peers base is built before the members below, which take its rig, tree and runner in their
// initialisers. Among the members the order matters as well: the launcher comes last because it is
// given the queues, the terminals and the placement recorder.
struct ConfiguredAppFixture : ::testing::Test, testing::LaunchPeers {
  // Work handed to this executor waits until a test advances or runs it, so delays can be checked
  // to the tenth of a second without sleeping.
  ManualExecutor global{rig.clock};
  LaunchQueues queues{{rig.clock, rig.main, global, rig.windows}};
  TerminalLauncher terminals{runner, {.searchPath = {tree.root() / "usr/bin"}, .shell = "/bin/sh"}};
  testing::RecordingPlacementSteps placement;
  // The lambda answers nullopt for every path, so no application gets an identity by which its
  // windows could be recognised. Tests that need one build their own launcher.
  ConfiguredAppLauncher launcher{{queues, applications, rig.apps, terminals, urls, placement,
                                  [](const std::string&) -> std::optional<std::string> { return std::nullopt; },
                                  exists}};
  std::shared_ptr<LaunchRun> run = rig.run();

  // Every start of this run is expected to carry AWS_PROFILE=work unless an option of the
  // application sets the same key.
  ConfiguredAppFixture() { run->credentials().set("AWS_PROFILE", "work"); }
  // The queues are stopped in the destructor's body, before any member is destroyed, so that
  // queued work does not run into a launcher or recorder that is already gone.
  ~ConfiguredAppFixture() override { queues.stop(); }

  void launchApp(const ApplicationInfo& app) {
    // Each call makes its own reading of the desktop, so two starts made through this helper do
    // not share one.
    DesktopReading desktop(rig.windows, rig.apps);
    launcher.launchApp(app, *run, desktop);
  }
  std::vector<std::string> failedNames() const {
    std::vector<std::string> out;
    for (const auto& f : run->verdicts.failedApps()) out.push_back(f.name);
    return out;
  }
  // Runs the placement queue's work and what it hands back to the main thread.
  void drainPlacement() {
    std::atomic<bool> done = false;
    // The marker is posted behind the work already queued, so it tells when that work has had its
    // turn. The main executor is run while waiting, since the placement work may hand steps to it,
    // and once more afterwards for what was handed over last.
    queues.placement().post([&] { done = true; });
    ASSERT_TRUE(rig.main.runUntil([&] { return done.load(); }));
    rig.main.runUntilIdle();
  }
};

TEST_F(ConfiguredAppFixture, EachRouteCarriesTheCredentialsAndOptionVariablesInItsEnvironment) {
  log::Capture lines;
  launchApp(configuredApp("Plain", "/apps/plain.desktop"));
  // The option "aws profile" maps to the same key as the run's credential, and the option wins:
  // the application gets "dev" and not "work".
  launchApp(configuredApp("Env", "/apps/env.desktop",
                          {option("aws profile", AppOptionType::textField, "dev"),
                           option("api token", AppOptionType::secretField, "s3cr3t")}));
  launchApp(configuredApp(
      "Files", "/apps/files.desktop",
      {option("", AppOptionType::file, "/there/a.txt"), option("", AppOptionType::deeplink, "files://open")}));
  auto calls = applications.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "open");
  EXPECT_EQ(calls[0].environment, (platform::EnvironmentOverlay{{"AWS_PROFILE", "work"}}));
  EXPECT_EQ(calls[1].what, "open");
  EXPECT_EQ(calls[1].environment, (platform::EnvironmentOverlay{{"AWS_PROFILE", "dev"}, {"API_TOKEN", "s3cr3t"}}));
  EXPECT_EQ(calls[2].what, "launch");
  // A file to open changes the route from "open" to "launch", with the application's path as the
  // first argument and the files after it. The link is not among the arguments; it goes to the
  // opener later.
  EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"/apps/files.desktop", "/there/a.txt"}));
  // A secret variable is logged by its key only, while an ordinary one is logged with its value.
  // The last check makes sure the secret is in none of the other lines either.
  EXPECT_TRUE(lines.contains("   API_TOKEN=<hidden>"));
  EXPECT_TRUE(lines.contains("   AWS_PROFILE=dev"));
  EXPECT_FALSE(lines.contains("s3cr3t"));
  EXPECT_TRUE(failedNames().empty());

  // The links open a second after the start, away from the main thread.
  global.advanceBy(Seconds(0.9));
  EXPECT_TRUE(opener.opened.empty());
  global.advanceBy(Seconds(0.1));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"files://open"});
}

TEST_F(ConfiguredAppFixture, LinksAloneStartTheApplicationOnceAndOpenEachLinkOnce) {
  launchApp(configuredApp("Slack", "/apps/slack.desktop", {option("", AppOptionType::deeplink, "slack://channel")}));
  // Five seconds is well past the one-second delay of the links, so a second start or a repeated
  // link would have shown up by then.
  global.advanceBy(Seconds(5));
  ASSERT_EQ(applications.calls().size(), 1u);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"slack://channel"});
}

TEST_F(ConfiguredAppFixture, ARunningInstanceIsBroughtForwardWithItsEnvironmentAsItWas) {
  // Marks the application as running already, so the launcher brings it forward. A process keeps
  // the environment it was started with, so "mode" cannot reach it, and the log has to say so
  // instead of claiming a launch.
  applications.running.insert("/apps/env.desktop");
  log::Capture lines;
  launchApp(configuredApp("Env", "/apps/env.desktop", {option("mode", AppOptionType::textField, "x")}));
  EXPECT_TRUE(lines.contains("Env is already running — brought it to the front; its environment stays as it was"));
  EXPECT_FALSE(lines.contains("Successfully launched"));
}

TEST_F(ConfiguredAppFixture, TerminalCommandsGoAsTextAndVariablesOnlyThroughTheEnvironment) {
  auto xterm = tree.writeExecutable("/usr/bin/xterm");
  log::Capture lines;
  launchApp(configuredApp(
      "Terminal", xterm.string(),
      {option("api token", AppOptionType::secretField, "s3cr3t"),
       option("", AppOptionType::terminalCommand, "cd ~/src"), option("", AppOptionType::terminalCommand, "make"),
       option("", AppOptionType::file, "/there/ignored.txt")}));
  auto calls = runner.calls();
  ASSERT_EQ(calls.size(), 1u);
  // The text after -c is the script, and the final "/bin/sh" becomes its $0. Once "make" ends,
  // exec "$0" -i therefore replaces the script with an interactive shell, and the window stays
  // open for the user.
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{xterm.string(), "-e", "/bin/sh", "-c",
                                                     "cd ~/src; make\nexec \"$0\" -i", "/bin/sh"}));
  // The secret travels only here, beside the credential; the command text above holds nothing but
  // the two commands.
  EXPECT_EQ(calls[0].environment, (platform::EnvironmentOverlay{{"AWS_PROFILE", "work"}, {"API_TOKEN", "s3cr3t"}}));
  EXPECT_TRUE(applications.calls().empty()) << "files are not used on the terminal road";
  EXPECT_FALSE(lines.contains("s3cr3t"));
}

TEST_F(ConfiguredAppFixture, RefusalsAndFailuresAreRecordedAndNeverLoggedAsLaunched) {
  auto warp = tree.writeExecutable("/usr/bin/warp");
  log::Capture lines;
  // A terminal the runner cannot hand a command to opens plainly, and the launch says so.
  launchApp(configuredApp("Warp", warp.string(), {option("", AppOptionType::terminalCommand, "make")}));
  ASSERT_EQ(applications.calls().size(), 1u);
  EXPECT_EQ(applications.calls()[0].what, "open");
  launchApp(configuredApp("Bad", "/apps/bad.desktop", {option("2fa code", AppOptionType::secretField, "123")}));
  EXPECT_EQ(applications.calls().size(), 1u) << "a refused variable name starts nothing";
  // From here on the fake refuses each start, which covers both an application with options,
  // "Broken", and one without, "Gone".
  applications.failure = "no executable program broken";
  launchApp(configuredApp("Broken", "/apps/broken.desktop", {option("mode", AppOptionType::textField, "x")}));
  launchApp(configuredApp("Gone", "/apps/gone.desktop"));

  // "Warp" is listed although it opened, because its command never ran; "Bad" is listed although
  // nothing was started for it. The order is that of the launches.
  EXPECT_EQ(failedNames(), (std::vector<std::string>{"Warp", "Bad", "Broken", "Gone"}));
  EXPECT_FALSE(lines.contains("Successfully launched Warp"));
  EXPECT_FALSE(lines.contains("Successfully launched Broken"));
  EXPECT_TRUE(lines.contains("❌ Refusing to launch Bad"));
}

TEST_F(ConfiguredAppFixture, ATerminalThatFailsToStartWithItsCommandsOpensPlainlyAndIsRecorded) {
  auto konsole = tree.writeExecutable("/usr/bin/konsole");
  // The entry names the bare program "konsole", which is found in usr/bin of the tree through the
  // launcher's search path. The spawn is thus expected to use the full path of the executable and
  // not that of the entry.
  auto entry = tree.writeApp(tree.systemApplications(), "org.kde.konsole.desktop", "Konsole", "konsole");
  // Only the runner fails; the application launcher still works, so the fallback can open the
  // terminal without its command.
  runner.spawnFailure = "Exec format error";
  launchApp(configuredApp("Konsole", entry.string(), {option("", AppOptionType::terminalCommand, "make")}));
  ASSERT_EQ(runner.calls().size(), 1u);
  EXPECT_EQ(runner.calls()[0].argv.front(), konsole.string());
  ASSERT_EQ(applications.calls().size(), 1u);
  EXPECT_EQ(applications.calls()[0].what, "launch");
  EXPECT_EQ(failedNames(), std::vector<std::string>{"Konsole"});
}

TEST_F(ConfiguredAppFixture, ATerminalEntryOpensAWindowOfItsOwnAndNeverBringsTheUsersForward) {
  auto xterm = tree.writeExecutable("/usr/bin/xterm");
  applications.running.insert(xterm.string());  // the user's own terminal
  // Two entries of one name, as a capture of two terminals makes them.
  auto plain = configuredApp("XTerm", xterm.string());
  // Same name and path as the plain entry, differing only in the command, so the item keys must
  // take more than those two into account to keep the starts apart.
  auto withCommand = configuredApp("XTerm", xterm.string(), {option("", AppOptionType::terminalCommand, "make")});
  for (const auto& app : {plain, withCommand}) {
    // The start has to be registered before the launch, so that there is a record to which the new
    // process can be added.
    run->launchedWindows.beginStart(launchItem(app).key, rig.windows);
    launchApp(app);
  }
  ASSERT_EQ(applications.calls().size(), 1u);
  // Another application in the running set would be brought forward by "open"; a terminal takes
  // "launch" instead, which gives it a new window.
  EXPECT_EQ(applications.calls()[0].what, "launch");
  ASSERT_EQ(runner.calls().size(), 1u);
  // Each entry's start knows the process it started, so each finds its own window.
  auto plainStart = run->launchedWindows.startOf(launchItem(plain).key);
  auto commandStart = run->launchedWindows.startOf(launchItem(withCommand).key);
  ASSERT_TRUE(plainStart && commandStart);
  EXPECT_FALSE(plainStart->broughtForward);
  // The plain terminal's process comes from the application launcher and the one with a command
  // from the process runner, yet both must end up in the record of their own start.
  EXPECT_EQ(plainStart->windows.spawned, applications.startedPids());
  EXPECT_EQ(commandStart->windows.spawned.size(), 1u);
}

TEST_F(ConfiguredAppFixture, WindowsThatArriveWhileAPlacementRunsAreFramedInOnePass) {
  std::promise<void> release;
  // Blocks the placement queue, as a long placement would, so that the requests for A and B are
  // both waiting when it is released.
  queues.placement().post([held = release.get_future().share()] { held.wait(); });
  auto a = configuredApp("A", "/apps/a.desktop");
  auto b = configuredApp("B", "/apps/b.desktop");
  a.savedWindowFrames = b.savedWindowFrames = std::vector<Rect>{Rect(0, 0, 9, 9)};
  launcher.launchConfiguredApp(a, *run);
  launcher.launchConfiguredApp(b, *run);
  // Has to come before draining: the marker sits behind the blocked task and would otherwise never
  // run.
  release.set_value();
  drainPlacement();
  // One call names both applications; framing them separately would have recorded two.
  EXPECT_EQ(placement.calls(), std::vector<std::string>{"frames:AB:4:1"});
}

TEST_F(ConfiguredAppFixture, PlacementFollowsThePlanWithoutAFixedDelay) {
  // The first entry of calls is expected at once, and the whole list after another 0.3 s.
  struct Case {
    const char* name;
    std::function<void(ApplicationInfo&)> configure;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"monitor and Desktop, then the arrangement",
       [](ApplicationInfo& a) {
         a.preferredMonitor = "Monitor 2";
         a.preferredDesktop = 2;
         a.windowArrangement = WindowArrangement::leftHalf;
       },
       {"monitor:App:0:1", "arrange:App:1"}},
      {"saved frames alone",
       [](ApplicationInfo& a) { a.savedWindowFrames = std::vector<Rect>{Rect(0, 0, 9, 9)}; },
       {"frames:App:4:1"}},
      {"monitor wins over a saved position",
       [](ApplicationInfo& a) {
         a.preferredMonitor = "Monitor 2";
         a.savedWindowPosition = Point{1, 2};
         a.savedWindowSize = Size{3, 4};
       },
       {"monitor:App:0:1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorder and launcher of its own for each case keep the steps of one plan out of the next;
    // the run is shared.
    testing::RecordingPlacementSteps steps;
    ConfiguredAppLauncher one{{queues, applications, rig.apps, terminals, urls, steps,
                               [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, exists}};
    auto a = configuredApp("App", "/apps/app.desktop");
    c.configure(a);
    // These plans carry an initial delay of 0.5 or 0.8 s, so an unchanged clock after the first
    // step shows that the launcher did not wait it out.
    const auto before = rig.clock.elapsed();
    one.launchConfiguredApp(a, *run);
    // An application whose windows cannot be told apart is placed at once, no time passing.
    drainPlacement();
    ASSERT_FALSE(steps.calls().empty());
    EXPECT_EQ(steps.calls().front(), c.calls.front());
    EXPECT_EQ(rig.clock.elapsed(), before);
    // Gives a follow-up step time to come: the arrangement is placed after the monitor. In the
    // other cases the list must not grow, which shows that the saved position is not applied after
    // the monitor.
    rig.main.advanceBy(Seconds(0.3));
    drainPlacement();
    EXPECT_EQ(steps.calls(), c.calls);
  }
}

TEST_F(ConfiguredAppFixture, NoPreferencesOrLeftMinimizedSchedulesNothing) {
  log::Capture lines;
  launcher.launchConfiguredApp(configuredApp("Calm", "/apps/calm.desktop"), *run);
  EXPECT_TRUE(lines.contains("📱 App Calm has no monitor/window/space preferences - using natural size and position"));
  // The recorder reports applications in this set, looked up by name, as left minimized.
  placement.leftMinimized.insert("Sleepy");
  auto sleepy = configuredApp("Sleepy", "/apps/sleepy.desktop");
  // Without a preference nothing would be placed anyway; the monitor makes sure it is the
  // minimized state that prevents the placement.
  sleepy.preferredMonitor = "Monitor 2";
  launcher.launchConfiguredApp(sleepy, *run);
  EXPECT_TRUE(lines.contains("🪟 [LAUNCH] Sleepy: left in Dock; skipping activation and placement"));
  // Longer than either initial delay, 0.5 or 0.8 s, so a step that was scheduled by mistake would
  // be recorded.
  rig.main.advanceBy(Seconds(5));
  EXPECT_EQ(applications.calls().size(), 1u) << "only Calm starts";
  EXPECT_TRUE(placement.calls().empty());
}

TEST_F(ConfiguredAppFixture, ACancelledLaunchStartsNothingMore) {
  // Cancelled before the launch is asked for, so not even the first start may go through.
  run->cancel();
  launcher.launchConfiguredApp(configuredApp("Late", "/apps/late.desktop"), *run);
  rig.main.advanceBy(Seconds(5));
  EXPECT_TRUE(applications.calls().empty());
  EXPECT_TRUE(placement.calls().empty());
}

// A restore across Desktops starts each Desktop's entries as one batch, then switches: the batch
// after the switch must neither reuse the reading nor take the Desktop of the one before.
TEST_F(ConfiguredAppFixture, EachBatchOfStartsReadsTheDesktopOnceWhenItBeginsAndNoLaterBatchUsesIt) {
  // Forty windows of other programs are open: reading them per application would grow with both.
  for (platform::WindowNumber w = 1; w <= 40; ++w) {
    // Each window has a process and an identity of its own, "other1" to "other40", so none can be
    // taken for a window of the applications started below.
    rig.windows.addWindow({.number = w, .pid = static_cast<pid_t>(1000 + w), .frame = {0, 0, 400, 300}});
    rig.apps.add({.pid = static_cast<pid_t>(1000 + w), .appIdentity = "other" + std::to_string(w)});
  }
  std::atomic<SpaceID> inFront = 1;
  // Unlike the fixture's launcher, this one uses the path as identity, so windows can be matched
  // to applications. The last lambda names the Desktop in front, which the test switches through
  // inFront.
  ConfiguredAppLauncher identified{{queues,
                                    applications,
                                    rig.apps,
                                    terminals,
                                    urls,
                                    placement,
                                    [](const std::string& path) -> std::optional<std::string> { return path; },
                                    exists,
                                    {},
                                    [&] { return std::set<SpaceID>{inFront.load()}; }}};
  // The window waits the starts register answer on the placement queue: held until the count.
  std::promise<void> release;
  queues.placement().post([held = release.get_future().share()] { held.wait(); });
  std::vector<ApplicationInfo> apps;
  for (int i = 0; i < 6; ++i) apps.push_back(configuredApp("App", "/apps/" + std::to_string(i)));
  auto reads = [&] { return std::pair{rig.apps.reads(), rig.windows.wholeReads()}; };
  auto readsOf = [&](auto&& batch) {
    // The batch only queues the starts; they run in runUntilIdle. Whatever a batch lambda does
    // after launchTogether therefore happens before the starts begin. The result is the growth of
    // both counters: application reads first, whole window reads second.
    const auto before = reads();
    batch();
    global.runUntilIdle();
    return std::pair{reads().first - before.first, reads().second - before.second};
  };
  auto one = rig.run({}, 2);
  const auto oneApp = readsOf([&] { identified.launchTogether({apps[0]}, *one, {}); });
  // One read of the applications and one of the windows is the measure for the larger batches
  // below.
  EXPECT_EQ(oneApp, (std::pair{1, 1}));
  auto six = rig.run({}, 3);
  EXPECT_EQ(readsOf([&] { identified.launchTogether(apps, *six, {}); }), oneApp)
      << "six applications started together read the desktop as often as one";
  for (const auto& app : apps) {
    // All six share the name "App" and differ only in their path, so finding each start also shows
    // that the path is part of the key.
    auto start = six->launchedWindows.startOf(launchItem(app).key);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->windows.before.size(), 40u) << "every open window is left out of the start's own";
  }

  // The next Desktop's batch reads again, once it begins: a window that came after the previous
  // batch (the first Desktop's late terminal), even after this one was asked for, is not one of its
  // starts', and each batch keeps the Desktop it started on.
  auto across = rig.run({}, 4);
  const auto firstDesktop = readsOf([&] { identified.launchTogether({apps[0], apps[1]}, *across, {}); });
  // Arrives after the first batch has started, so it belongs to none of that batch's earlier
  // windows but is already there for the second.
  rig.windows.addWindow({.number = 41, .pid = 2041, .frame = {0, 0, 400, 300}});
  inFront = 2;
  const auto secondDesktop = readsOf([&] {
    identified.launchTogether({apps[2], apps[3]}, *across, {});
    // Added after the launch was asked for but before the queued starts run, so the second batch
    // must still count it as open beforehand. A reading taken at the time of the request would
    // miss it.
    rig.windows.addWindow({.number = 42, .pid = 2042, .frame = {0, 0, 400, 300}});
  });
  EXPECT_EQ(firstDesktop, oneApp);
  EXPECT_EQ(secondDesktop, oneApp);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto start = across->launchedWindows.startOf(launchItem(apps[i]).key);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->desktops, std::set<SpaceID>{i < 2 ? SpaceID{1} : SpaceID{2}});
    // Starts 0 and 1 know neither window 41 nor 42 and give 0; starts 2 and 3 know both and give 1
    // + 1 = 2.
    EXPECT_EQ(start->windows.before.count(41) + start->windows.before.count(42), i < 2 ? 0u : 2u);
  }
  // The held window waits have to finish before this test returns, since the launcher and inFront
  // are locals that they may still use.
  release.set_value();
  drainPlacement();
}

TEST_F(ConfiguredAppFixture, EnabledAppsStartTogetherAndTheCompletionComesWhenEachStarted) {
  // This queue works without being advanced by the test, so the test can block on a future until
  // the completion comes.
  SerialQueue worker("test.global", rig.clock);
  LaunchQueues workerQueues{{rig.clock, rig.main, worker, rig.windows}};
  ConfiguredAppLauncher onWorker{{workerQueues, applications, rig.apps, terminals, urls, placement,
                                  [](const std::string&) -> std::optional<std::string> { return std::nullopt; },
                                  exists}};
  BrowserProfile p;
  p.applications = {configuredApp("A", "/apps/a.desktop"), configuredApp("B", "/apps/b.desktop"),
                    configuredApp("C", "/apps/c.desktop")};
  // B must neither start nor hold up the completion, which would then never arrive.
  p.applications[1].isEnabled = false;
  std::promise<void> started;
  onWorker.launchEnabledApps(*rig.run(p, 2), [&] { started.set_value(); });
  // The starts run on the worker, so the calls may be read only after this wait.
  started.get_future().wait();
  auto calls = applications.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments.front(), "/apps/a.desktop");
  EXPECT_EQ(calls[1].arguments.front(), "/apps/c.desktop");
  std::promise<void> none;
  // An empty profile must call the completion as well, or the wait below would block forever.
  onWorker.launchEnabledApps(*rig.run({}, 3), [&] { none.set_value(); });  // nothing to wait for
  none.get_future().wait();
}

}  // namespace
}  // namespace lw
