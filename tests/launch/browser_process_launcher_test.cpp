// One browser group's launch: command lines per kind, the URLs that may go on, profiles, Firefox's
// delivery and the reports.

#include "launch/browser_process_launcher.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "launch/browser_url_delivery.h"
#include "launch/launch_timings.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_application_launcher.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/apps/url_opener.h"
#include "platform/process/fake_process_runner.h"
#include "platform/process/linux/posix_process_runner.h"
#include "support/app_tree.h"
#include "support/process.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using Argv = std::vector<std::string>;

// Without perWindow just the first inner list is used, as one list of URLs for the group; further
// lists are ignored. With perWindow each inner list becomes a window of its own, so {{a}, {b}}
// gives two windows. An empty outer list leaves the group without URLs.
BrowserGroup group(BrowserType type, std::string profile, std::vector<std::vector<std::string>> windows,
                   bool perWindow = false) {
  BrowserGroup g;
  g.browserType = type;
  g.profileDirectory = std::move(profile);
  if (perWindow)
    g.setWindowURLs(windows);
  else if (!windows.empty())
    g.setURLs(windows.front());
  return g;
}

// Holds one launcher with its fakes and the answers that its profile questions get. Tests change
// those answers between launches and compare the recorded command lines, so a launch here starts
// no real browser.
struct BrowserFixture : ::testing::Test, testing::LaunchPeers {
  // Apart from the main executor but on the same clock: advancing either moves the time for both,
  // while delayed window starts run when this one is advanced.
  ManualExecutor global{rig.clock};
  LaunchQueues queues{{rig.clock, rig.main, global, rig.windows}};
  testing::RecordingBrowserPlacement placement;
  // These are full paths inside the temporary tree. The launcher finds the programs there, so the
  // same strings are the first argument of the expected command lines.
  std::string chrome = tree.writeExecutable("/usr/bin/google-chrome-stable").string();
  std::string firefox = tree.writeExecutable("/usr/bin/firefox").string();
  std::string chromium = tree.writeExecutable("/usr/bin/chromium").string();
  // Brave only from Flathub.
  std::string flatpak = tree.writeExecutable("/usr/bin/flatpak").string();
  // The --file-forwarding switch, the @@ markers and the %U field serve a desktop that passes
  // files. The expected commands below leave them out and put the browser's own arguments in their
  // place.
  std::filesystem::path braveEntry =
      tree.writeApp(tree.systemApplications(), "com.brave.Browser.desktop", "Brave",
                    "flatpak run --branch=stable --arch=x86_64 --command=brave --file-forwarding "
                    "com.brave.Browser @@u %U @@");

  // The callbacks below read this and the following fields when they are called, so a change takes
  // effect at the next launch without building a new launcher.
  bool running = false;
  std::optional<pid_t> firefoxInstance;
  FirefoxProfileLookup lookup{FirefoxProfileLookup::Kind::found, "work"};
  std::vector<std::string> openTabs;
  // Empty means that it is unknown whether the folder exists, which raises no report; false means
  // that it is known to be missing, which does.
  std::optional<bool> profileOnDisk;
  // The callbacks are matched by position, so their order must follow that of Profiles. Some use
  // fields declared further down, which works because they run during a launch, when the whole
  // fixture exists.
  BrowserProcessLauncher launcher{
      {queues, applications, rig.windows, runner, browsers, urls, placement, rig.alerts, rig.telemetry,
       BrowserProcessLauncher::Profiles{
           [this](const std::string&) { return firefoxInstance; }, [this](const std::string&) { return lookup; },
           [this](const std::string&, BrowserType) { return profileOnDisk; },
           [this](const BrowserGroup&) { return openTabs; }, [this](BrowserType) { return running; },
           [this] { return defaultFirefoxProfile; },
           [this](const BrowserProfile&, const BrowserGroup&, const std::string& profile) {
             adoptedProfiles.push_back(profile);
           }}}};
  std::optional<std::string> defaultFirefoxProfile;
  std::vector<std::string> adoptedProfiles;
  BrowserProfile workspace;
  std::shared_ptr<LaunchRun> run;
  int completions = 0;

  // The workspace gets its name before the run is made from it.
  BrowserFixture() {
    workspace.name = "Work";
    run = rig.run(workspace);
  }
  // Ends queued work before the members it may use are destroyed.
  ~BrowserFixture() override { queues.stop(); }

  // The short advance runs what the launch posted to the main executor, such as alerts. It also
  // uses up 0.1 s of the shared clock, which tests that count delays have to include.
  void launch(const BrowserGroup& g) {
    launcher.launchBrowserProcess(g, *run, true, false, [this] { ++completions; });
    rig.main.advanceBy(Seconds(0.1));
  }
  // Keeps just the starts of programs, in order. A delivery through the process runner does not
  // show up here, which lets a test tell the two ways apart.
  std::vector<Argv> starts() const {
    std::vector<Argv> out;
    for (const auto& c : applications.calls())
      if (c.what == "start") out.push_back(c.arguments);
    return out;
  }
};

// The first window starts at once, the second 0.8 s later and the third at 1.05 s, so that the
// browser is up before it is asked for more windows. Each case lists the commands expected at
// those three points.
TEST_F(BrowserFixture, CommandLinesPerKindAndRunningState) {
  struct Case {
    const char* name;
    BrowserGroup g;
    bool running;
    std::optional<pid_t> instance;
    std::vector<Argv> first;  // at the start
    std::vector<Argv> at08;   // 0.8 s later
    std::vector<Argv> at105;  // 1.05 s later
  };
  // A Chrome that is already running needs --new-window for its first window too, or the URL could
  // land in an existing one. Firefox running with another profile needs --new-instance. In the
  // last case "-x" would be read as a switch and "example.com" has no scheme, so just the https
  // URL remains.
  const std::vector<Case> cases{
      {"Chrome not running, three windows",
       group(BrowserType::chrome, "Profile 1", {{"https://a.example"}, {"https://b.example"}, {"https://c.example"}},
             true),
       false,
       {},
       {{chrome, "--profile-directory=Profile 1", "https://a.example"}},
       {{chrome, "--new-window", "--profile-directory=Profile 1", "https://b.example"}},
       {{chrome, "--new-window", "--profile-directory=Profile 1", "https://c.example"}}},
      {"Chrome running, two windows",
       group(BrowserType::chrome, "Default", {{"https://a.example"}, {"https://b.example"}}, true),
       true,
       {},
       {{chrome, "--profile-directory=Default", "--new-window", "https://a.example"}},
       {{chrome, "--new-window", "--profile-directory=Default", "https://b.example"}},
       {}},
      {"Chrome, one list of URLs",
       group(BrowserType::chrome, "Default", {{"https://a.example", "https://b.example"}}),
       false,
       {},
       {{chrome, "--profile-directory=Default", "https://a.example", "https://b.example"}},
       {},
       {}},
      {"Firefox running with another profile: a new instance, and extra windows keep the profile",
       group(BrowserType::firefox, "work", {{"https://a.example"}, {"https://b.example"}}, true),
       true,
       {},
       {{firefox, "--new-instance", "-P", "work", "--new-window", "https://a.example"}},
       {{firefox, "--new-window", "-P", "work", "https://b.example"}},
       {}},
      {"Firefox not running, no URLs",
       group(BrowserType::firefox, "work", {}),
       false,
       {},
       {{firefox, "-P", "work"}},
       {},
       {}},
      {"Chromium, two windows",
       group(BrowserType::chromium, "Profile 1", {{"https://a.example"}, {"https://b.example"}}, true),
       false,
       {},
       {{chromium, "--profile-directory=Profile 1", "https://a.example"}},
       {{chromium, "--new-window", "--profile-directory=Profile 1", "https://b.example"}},
       {}},
      {"Brave from Flathub keeps the whole sandbox command in every window",
       group(BrowserType::brave, "Default", {{"https://a.example"}, {"https://b.example"}}, true),
       false,
       {},
       {{flatpak, "run", "--branch=stable", "--arch=x86_64", "--command=brave", "com.brave.Browser",
         "--profile-directory=Default", "https://a.example"}},
       {{flatpak, "run", "--branch=stable", "--arch=x86_64", "--command=brave", "com.brave.Browser", "--new-window",
         "--profile-directory=Default", "https://b.example"}},
       {}},
      {"URLs that could act as switches are left out",
       group(BrowserType::chrome, "Default", {{"-x", "example.com", "https://ok.example"}}),
       false,
       {},
       {{chrome, "--profile-directory=Default", "https://ok.example"}},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake keeps its calls between cases, and starts() would otherwise return those of the
    // case before.
    applications.clearCalls();
    running = c.running;
    firefoxInstance = c.instance;
    log::Capture lines;
    launch(c.g);
    EXPECT_EQ(starts(), c.first);
    // launch() ran the main executor 0.1 s on.
    global.advanceBy(Seconds(0.65));
    // Now 0.1 + 0.65 = 0.75 s after the start, just short of 0.8, so no second window may have
    // started.
    EXPECT_EQ(starts().size(), c.first.size());
    // Brings the time to 0.85 s, past the second window's start but before the third's at 1.05 s.
    global.advanceBy(Seconds(0.1));
    auto after08 = c.first;
    after08.insert(after08.end(), c.at08.begin(), c.at08.end());
    EXPECT_EQ(starts(), after08);
    // Brings the time to 1.10 s, so the third window has started as well.
    global.advanceBy(Seconds(0.25));
    auto after105 = after08;
    after105.insert(after105.end(), c.at105.begin(), c.at105.end());
    EXPECT_EQ(starts(), after105);
    // A long wait shows that nothing more starts, neither a repeat nor an extra window, and that
    // the completion ran once for the whole group and not once per window.
    global.advanceBy(Seconds(5));
    EXPECT_EQ(starts(), after105);
    EXPECT_EQ(completions, 1);
    completions = 0;
  }
}

// A group without a profile is skipped, while one whose profile is not listed starts without it.
// How often something is reported differs between the log, the run's list and the telemetry.
TEST_F(BrowserFixture, ProfilesMissingOrUnlistedAreReportedOnce) {
  auto chromeWithout = group(BrowserType::chrome, "", {{"https://a.example"}});
  log::Capture lines;
  launch(chromeWithout);
  launch(chromeWithout);
  EXPECT_TRUE(starts().empty());
  // Two launches leave one entry, so the user is told about the browser once. The log line, by
  // contrast, appears for both.
  EXPECT_EQ(run->browsersNeedingProfile(), std::vector<std::string>{"Google Chrome"});
  EXPECT_EQ(lines.count("no profile chosen for this group — skipping its 1 URL(s)"), 2u);

  // The profile list could be read but does not contain the name, which is different from having
  // no list at all.
  lookup = {FirefoxProfileLookup::Kind::notListed, ""};
  auto unlisted = group(BrowserType::firefox, "gone", {{"https://a.example"}});
  launch(unlisted);
  launch(unlisted);
  // No -P is passed, because naming an unknown profile would not open the wanted pages; the URLs
  // still go to Firefox.
  EXPECT_EQ(starts(), (std::vector<Argv>{{firefox, "https://a.example"}, {firefox, "https://a.example"}}));
  auto messages = std::count(rig.telemetry.calls.begin(), rig.telemetry.calls.end(), "message:browser_profile_missing");
  EXPECT_EQ(messages, 3) << "two for the Chrome groups, one for the unlisted Firefox profile";
  // Skipped groups call their completion too. Without that, a launch waiting for all its groups
  // would never end.
  EXPECT_EQ(completions, 4);

  // A folder known to be missing is reported once more, so the list of messages checked below has
  // four entries.
  profileOnDisk = false;
  launch(group(BrowserType::chrome, "Profile 7 (Jane Roe)", {{"https://a.example"}}));
  EXPECT_EQ(lines.count("profile directory 'Profile 7 (Jane Roe)' not found on disk"), 1u);

  // The reports name the case, never the profile's folder or name.
  std::vector<std::string> reported;
  // Both at() and std::get throw when a key is missing or holds another type, so a change in the
  // shape of the report fails the test here.
  for (const auto& message : rig.telemetry.crash.messages) {
    ASSERT_EQ(message.text, "browser_profile_missing");
    const auto& context = message.scope.contexts.at("browser_profile_fallback");
    reported.push_back(std::get<std::string>(context.at("browser_type")) + " " +
                       std::get<std::string>(context.at("profile_directory")));
  }
  // The order is that of the launches. A profile that was not chosen reads <unset>, and one that
  // could not be found reads <not found>.
  EXPECT_EQ(reported, (std::vector<std::string>{"Google Chrome <unset>", "Google Chrome <unset>", "Firefox <not found>",
                                                "Google Chrome <not found>"}));
}

// On a first start there is no profile to ask for, so an empty profile is no reason to skip the
// group. Firefox starts plainly, and once its window is there the group takes over the default
// profile, if there is one.
TEST_F(BrowserFixture, AFirefoxThatNeverRanStartsWithoutAProfilePlacesItsWindowAndTheGroupTakesTheNewProfile) {
  lookup = {FirefoxProfileLookup::Kind::listUnavailable, ""};  // no profiles.ini
  struct Case {
    const char* name;
    std::optional<std::string> made;
  };
  for (const auto& c : {Case{"Firefox made its default profile", "default-release"},
                        Case{"profiles.ini names no default", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    applications.clearCalls();
    adoptedProfiles.clear();
    defaultFirefoxProfile = c.made;
    // The first window of the process about to start.
    const pid_t next = applications.launch("/probe", {}, {}).value().front() + 1;
    // The fake hands out pids in sequence, so the probe's pid plus one is that of the coming
    // start. The window is added in advance because the launch waits for a standard window of
    // exactly that process.
    rig.windows.addWindow(
        {.number = static_cast<platform::WindowNumber>(next), .pid = next, .kind = platform::WindowKind::standard});
    // Removes the probe's start, which would otherwise be counted as one of the browser's.
    applications.clearCalls();
    log::Capture lines;
    launch(group(BrowserType::firefox, "", {{"https://a.example"}}));
    EXPECT_EQ(starts(), (std::vector<Argv>{{firefox, "https://a.example"}}));
    EXPECT_FALSE(lines.contains("no profile chosen"));
    EXPECT_TRUE(run->browsersNeedingProfile().empty());
    EXPECT_TRUE(lines.contains("windowReady=true"));
    // With no default named there is nothing to adopt, and the group's callback must not be called
    // with an empty name.
    EXPECT_EQ(adoptedProfiles, c.made ? std::vector<std::string>{*c.made} : std::vector<std::string>{});
    // Its window is placed, though the group had no profile when the launch steps began.
    const auto before = placement.calls().size();
    // Moves past the delay of the placement and then waits for the placement queue, so the count
    // below is not read too early.
    rig.clock.advance(Seconds(0.4));
    queues.placement().drain();
    // An assertion and not an expectation, because the next line reads back(), which needs at
    // least one call.
    ASSERT_EQ(placement.calls().size(), before + 1);
    EXPECT_EQ(placement.calls().back(), "retry:Firefox:0");
  }
}

// URLs that are already open are taken out before the command line is built. If none is left, the
// browser is not started, but the group still completes.
TEST_F(BrowserFixture, OpenTabsAreSkippedAndAllOpenStartsNothing) {
  // The open tab has a trailing slash and the group's URL has none; they must still count as the
  // same page.
  openTabs = {"https://a.example/"};
  log::Capture lines;
  launch(group(BrowserType::chrome, "Default", {{"https://a.example", "https://b.example"}}));
  EXPECT_EQ(starts(), (std::vector<Argv>{{chrome, "--profile-directory=Default", "https://b.example"}}));
  EXPECT_TRUE(lines.contains("📌 Skipping 1 already-open URL(s), opening 1 new URL(s)"));

  applications.clearCalls();
  // Called directly because launch() passes false for the last flag. Nothing advances the executor
  // here, so the completion has already run when the call returns.
  launcher.launchBrowserProcess(group(BrowserType::chrome, "Default", {{"https://a.example"}}), *run, true, true,
                                [this] { ++completions; });
  EXPECT_TRUE(starts().empty());
  EXPECT_TRUE(lines.contains("✅ All URLs already open - skipping browser launch"));
  EXPECT_EQ(completions, 2);
}

// When the wanted profile is already open, its URLs go through a short command that hands them to
// the running instance. This passes through the process runner and leaves the application launcher
// unused.
TEST_F(BrowserFixture, ARunningFirefoxProfileGetsItsURLsThroughItsOwnCommandLine) {
  running = true;
  firefoxInstance = 4242;
  using End = platform::RunOutcome::End;
  // Used up in order, one per delivery: accepted, refused with exit code 1, and no answer within
  // the limit.
  runner.runOutcomes = {{.end = End::exited, .exit = {.exitCode = 0}},
                        {.end = End::exited, .exit = {.exitCode = 1}},
                        {.end = End::timedOut}};
  log::Capture lines;
  auto g = group(BrowserType::firefox, "work", {{"https://a.example", "https://b.example"}});
  launch(g);
  ASSERT_EQ(runner.calls().size(), 1u);
  EXPECT_EQ(runner.calls()[0].argv, (Argv{firefox, "-P", "work", "https://a.example", "https://b.example"}));
  // The time limit keeps a Firefox that does not answer from holding up the launch.
  EXPECT_EQ(runner.calls()[0].timeLimit, launch_timings::firefoxDeliveryLimit);
  EXPECT_TRUE(lines.contains("🦊 [FIREFOX/URL] PID=4242 accepted 2 URL request(s)"));
  EXPECT_TRUE(starts().empty()) << "no second main process";

  launch(g);  // refused
  launch(g);  // no answer in time
  // Lets alerts that are still queued on the main executor come up before they are counted.
  rig.main.runUntilIdle();
  // Two deliveries failed, but the run lists the browser once; the alerts below are raised for
  // both.
  EXPECT_EQ(run->verdicts.unplacedApps().size(), 1u);
  EXPECT_EQ(run->verdicts.unplacedApps()[0].reason, UnplacedApp::Reason::browserURLFailed);
  EXPECT_EQ(rig.alerts.alerts.size(), 2u);

  // Without a readable list the profile cannot be confirmed, so the runner still has three calls,
  // yet the fourth launch completes.
  lookup = {FirefoxProfileLookup::Kind::listUnavailable, ""};
  launch(g);
  EXPECT_EQ(runner.calls().size(), 3u) << "nothing is delivered to a profile that cannot be named";
  EXPECT_EQ(completions, 4);
}

// The wait itself moves the fake clock, so the whole limit passes without real time.
TEST_F(BrowserFixture, FirefoxWindowWaitOnTheClock) {
  // A dialog belongs to the right process but is no browser window, so the wait must run to its
  // end despite it.
  rig.windows.addWindow({.number = 1, .pid = 77, .kind = platform::WindowKind::dialog});
  Instant before = rig.clock.monotonicNow();
  EXPECT_FALSE(launcher.waitForBrowserWindowReady(77, *run));
  EXPECT_GE(rig.clock.monotonicNow() - before, toSteady(launch_timings::firefoxWindowLimit));
  // A standard window of the same process ends the wait with success, although the dialog is still
  // there.
  rig.windows.addWindow({.number = 2, .pid = 77, .kind = platform::WindowKind::standard});
  EXPECT_TRUE(launcher.waitForBrowserWindowReady(77, *run));
  // The ready window is still present, so the false result can come just from the run having been
  // superseded. The stop is therefore checked before the windows.
  auto replaced = rig.run(workspace, 2);
  replaced->supersede();
  EXPECT_FALSE(launcher.waitForBrowserWindowReady(77, *replaced)) << "a superseded launch stops waiting";
}

// Both groups also lack a profile, yet the alert is about the missing browser: the program is
// looked up before the profile matters.
TEST_F(BrowserFixture, BrowsersWithoutABuildHereAndMissingProgramsRaiseAlerts) {
  launch(group(BrowserType::safari, "", {{"https://a.example"}}));
  launch(group(BrowserType::opera, "", {{"https://a.example"}}));  // not installed in the tree
  // Alerts are raised on the main executor, so it has to run before they are compared.
  rig.main.runUntilIdle();
  EXPECT_TRUE(starts().empty());
  EXPECT_EQ(rig.alerts.alerts,
            (std::vector<std::string>{"Browser Not Found: Safari is not installed at the expected location.",
                                      "Browser Not Found: Opera is not installed at the expected location."}));
  // A failing exit code raises an alert that names it, while code 0 stays silent; hence three
  // alerts in all, with the two from above.
  launcher.handleBrowserTaskTermination({.exitCode = 3});
  launcher.handleBrowserTaskTermination({.exitCode = 0});
  rig.main.runUntilIdle();
  EXPECT_EQ(rig.alerts.alerts.back(), "Launch Failed: Failed to launch browser. Exit code: 3");
  EXPECT_EQ(rig.alerts.alerts.size(), 3u);
}

// Starts real processes, to check what the recorded command lines cannot show: that arguments with
// spaces arrive whole and that the run's credentials reach the program's environment.
TEST_F(BrowserFixture, StandInBrowsersReceiveTheirArgumentsAndTheLaunchEnvironment) {
  files::TemporaryDirectory out;
  // Each stand-in records its arguments, one a line, and the credential it was given.
  auto standIn = [&](const std::string& path) {
    // Drops the leading slash, because joining an absolute path to another with / would discard
    // the tree's root and point at the real system.
    auto file = tree.root() / path.substr(1);
    // The script names its output after itself, so the browsers do not overwrite each other's
    // files. It writes the arguments first and the environment last, an order the waits below
    // depend on.
    ASSERT_TRUE(files::writeAtomically(file, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                 out.path().string() +
                                                 "/$(basename \"$0\").argv\"\n"
                                                 "printf '%s' \"$API_TOKEN\" > \"" +
                                                 out.path().string() + "/$(basename \"$0\").env\"\n"));
    // The file was just written anew and needs its execute permission before it can be started.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  };
  standIn("/usr/bin/google-chrome-stable");
  standIn("/usr/bin/firefox");
  // The fixture's Brave comes only from Flathub: its desktop file starts it through the sandbox launcher.
  standIn("/usr/bin/flatpak");
  // Real processes take real time, so this runner uses the system clock and not the fixture's fake
  // one.
  platform::PosixProcessRunner posix{SystemClock::shared()};
  platform::FakeRunningApplications none;
  platform::DesktopApplicationLauncher real{posix, none, {tree.root() / "usr/bin"}};
  // The last two callbacks are left out. They serve a Firefox without any profile, and the lookup
  // here finds one.
  BrowserProcessLauncher withReal{
      {queues, real, rig.windows, runner, browsers, urls, placement, rig.alerts, rig.telemetry,
       BrowserProcessLauncher::Profiles{[](const std::string&) -> std::optional<pid_t> { return std::nullopt; },
                                        [](const std::string&) {
                                          return FirefoxProfileLookup{FirefoxProfileLookup::Kind::found, "work"};
                                        },
                                        [](const std::string&, BrowserType) -> std::optional<bool> { return true; },
                                        [](const BrowserGroup&) { return std::vector<std::string>{}; },
                                        [](BrowserType) { return false; }}}};
  // Set on the run and not on this process, so a value found by a script can have come just
  // through the launch.
  run->credentials().set("API_TOKEN", "s3cr3t");
  struct Case {
    BrowserGroup g;
    std::string program;
    std::string argv;
  };
  const std::vector<Case> cases{
      {group(BrowserType::chrome, "Profile 2", {{"https://a.example"}}), "google-chrome-stable",
       "--profile-directory=Profile 2\nhttps://a.example\n"},
      {group(BrowserType::firefox, "work", {{"https://b.example"}}), "firefox", "-P\nwork\nhttps://b.example\n"},
      {group(BrowserType::brave, "Default", {{"https://c.example"}}), "flatpak",
       "run\n--branch=stable\n--arch=x86_64\n--command=brave\ncom.brave.Browser\n"
       "--profile-directory=Default\nhttps://c.example\n"},
  };
  // "Profile 2" has to appear on one line with its switch; had the space split it, the recorded
  // arguments would have one line more.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    withReal.launchBrowserProcess(c.g, *run, true, false, {});
    auto argvFile = out.path() / (c.program + ".argv");
    auto envFile = out.path() / (c.program + ".env");
    // The environment file is created last, so once it exists the arguments are complete and can
    // be read without another wait.
    ASSERT_TRUE(testing::waitFor([&] { return std::filesystem::exists(envFile); }));
    EXPECT_EQ(files::readWholeFile(argvFile).valueOr(""), c.argv);
    // The shell creates the file before it writes into it, so its existence is not enough and the
    // content is waited for too.
    EXPECT_TRUE(testing::waitFor([&] { return files::readWholeFile(envFile).valueOr("") == "s3cr3t"; }));
  }
}

}  // namespace
}  // namespace lw
