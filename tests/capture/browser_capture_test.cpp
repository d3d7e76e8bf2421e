// The browser capture: its text rules, and whole captures on the fake desktop with a real
// profile detector over a temporary home.

#include "capture/browser_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "base/files.h"
#include "base/log.h"
#include "capture/browser_profile_detector.h"
#include "capture_fixture.h"
#include "platform/apps/process_table.h"

namespace lw {
namespace {

using testing::CaptureFixture;

// Checks browser capture in two layers. The first four tests pass literal values to the text and
// profile rules; the rest run captureRunningBrowsers on a BrowserFixture, which joins a fake
// process table, a real profile detector and a callback that plays the companion bridge. Such a
// test adds processes, sets what the bridge will answer, runs the capture, and then reads the
// outcome from the returned groups, the report it passed in, and, where order or silence matters,
// the pids the bridge was asked for.
TEST(ParseTabCaptureOutput, SplitsWindowsAndTabsAndDropsWhatIsNoPage) {
  // RS separates windows and US separates the tabs within one.
  const std::string RS = "\x1E", US = "\x1F";
  struct Case {
    const char* name;
    std::string output;
    TabWindows windows;
  };
  std::vector<Case> cases{
      {"separators and an empty middle window", "  u1" + US + "u2" + RS + RS + "u3\n", {{"u1", "u2"}, {"u3"}}},
      {"excluded pages",
       "about:blank" + RS + "chrome://newtab/" + US + "chrome://newtab" + US + " https://a/ ",
       {{"chrome://newtab", "https://a/"}}},
      {"three windows, one empty", "a" + US + "b" + RS + "c" + RS, {{"a", "b"}, {"c"}}},
      {"nothing", "\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseTabCaptureOutput(c.output), c.windows);
  }
}

TEST(TabCaptureScript, TwentyNineLinesNamingTheBrowser) {
  auto script = tabCaptureScript("Brave Browser");
  EXPECT_TRUE(script.starts_with("tell application \"Brave Browser\"\n    set out to \"\"\n"));
  EXPECT_TRUE(script.ends_with("    return out\nend tell"));
  // The last line has no newline, so 29 lines hold 28 of them.
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 28);
  // Character 31 is the US that parseTabCaptureOutput splits tabs on; script and parser have to
  // agree on it.
  EXPECT_NE(script.find("\n                    set winPart to winPart & (character id 31)\n"), std::string::npos);
  EXPECT_EQ(scriptingAppNameForBrowser(BrowserType::edge), "Microsoft Edge");
  // No name means the browser cannot be asked through this script.
  EXPECT_EQ(scriptingAppNameForBrowser(BrowserType::firefox), std::nullopt);
  EXPECT_EQ(scriptingAppNameForBrowser(BrowserType::orion), std::nullopt);
}

TEST(ResolveChromiumProfileDirectory, FirstMatchingRuleWins) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    V detected;
    bool chromium;
    V lastActive;
    std::string profile;
  };
  // An empty result means undecided and differs from "Default", which is given outside the family
  // or when both lists are empty. A single last active profile wins if it was detected or if
  // nothing was. A single detected profile wins even when two were last active, as with Profile 4.
  std::vector<Case> cases{
      {"not of the family", {"Default", "Profile 1"}, false, {"Profile 1"}, "Default"},
      {"one last active, detected", {"Default", "Profile 1"}, true, {"Profile 1"}, "Profile 1"},
      {"one last active, nothing detected", {}, true, {"Profile 3"}, "Profile 3"},
      {"last active not detected", {"Default", "Profile 1"}, true, {"Profile 2"}, ""},
      {"nothing at all", {}, true, {}, "Default"},
      {"one detected", {"Profile 4"}, true, {"Profile 1", "Profile 4"}, "Profile 4"},
      {"several, undecided", {"Default", "Profile 1"}, true, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveChromiumProfileDirectory(c.detected, c.chromium, c.lastActive), c.profile);
  }
}

TEST(DefaultFirefoxProfileName, FirstMatchingRuleWins) {
  // The optional separates no loaded profiles, which gives "Default", from a loaded but empty
  // list, which gives an empty name.
  auto loaded = [](std::vector<FirefoxProfile> profiles) {
    return std::optional<LoadedFirefoxProfiles>(LoadedFirefoxProfiles{std::move(profiles), "/ini"});
  };
  EXPECT_EQ(defaultFirefoxProfileName(std::nullopt), "Default");
  // A lone profile is taken without being marked as the default. Among several the mark decides,
  // and the first marked one wins: b before c.
  EXPECT_EQ(defaultFirefoxProfileName(loaded({{"solo", "a", true, false}})), "solo");
  EXPECT_EQ(
      defaultFirefoxProfileName(loaded({{"a", "a", true, false}, {"b", "b", true, true}, {"c", "c", true, true}})),
      "b");
  EXPECT_EQ(defaultFirefoxProfileName(loaded({{"a", "a", true, false}, {"b", "b", true, false}})), "");
  EXPECT_EQ(defaultFirefoxProfileName(loaded({})), "");
}

// A temporary home with a Firefox profiles.ini listing "work" and "home".
struct BrowserFixture : CaptureFixture {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  platform::FakeProcessTable processes;
  // Members are initialised in the order they are declared, so the folders and the process table
  // must stand above the detector, and the detector above `deps`.
  BrowserProfileDetector detector{*settings, folders, processes};
  // The pids the bridge was asked for, in order; tests use it to show who was asked and who was
  // not.
  std::vector<std::int32_t> asked;
  FirefoxCaptureBridge::TabCapture answer;
  std::set<std::int32_t> withoutCompanion;
  std::map<std::int32_t, std::vector<FirefoxCaptureBridge::TabCapture>> eachProfile;  // else `answer`
  // Looks at `withoutCompanion` first, then `eachProfile`, then `answer`. An empty vector means no
  // companion replied, which is different from a reply whose window list is empty. The lambda
  // holds `this`, so a copied fixture would still use the original's members.
  BrowserCaptureDependencies deps{sources, detector, processes, [this](std::int32_t pid, Seconds) {
                                    asked.push_back(pid);
                                    if (withoutCompanion.contains(pid))
                                      return std::vector<FirefoxCaptureBridge::TabCapture>{};
                                    if (eachProfile.contains(pid)) return eachProfile[pid];
                                    return answer.windows ? std::vector{answer}
                                                          : std::vector<FirefoxCaptureBridge::TabCapture>{};
                                  }};

  BrowserFixture() {
    auto data = folders.home / ".mozilla/firefox";
    for (const char* p : {"w.work", "h.home"}) {
      std::filesystem::create_directories(data / p);
      // The lock file is what links a process to a profile: firefox() lists it among the files the
      // process has open.
      std::ofstream(data / p / ".parentlock") << "";
    }
    // Folder and profile names differ on purpose, w.work against work, so a test can tell which
    // one was reported. Neither profile is marked as the default, so an unknown profile cannot be
    // resolved from this file.
    EXPECT_TRUE(files::writeAtomically(data / "profiles.ini",
                                       "[Profile0]\nName=work\nPath=w.work\n[Profile1]\nName=home\nPath=h.home\n"));
  }
  // Takes the folder name, not the profile name. With nullopt the process has no open lock file,
  // and its profile cannot be found. The pid doubles as the window number, so each call needs a
  // different one.
  void firefox(std::int32_t pid, std::optional<std::string> profileFolder) {
    processes.firefoxes.push_back(pid);
    if (profileFolder)
      processes.openFiles[pid] = {(folders.home / ".mozilla/firefox" / *profileFolder / ".parentlock").string()};
    window(static_cast<WindowNumber>(pid), pid, {100, 100, 900, 700});
  }
};

TEST(CaptureRunningBrowsers, AFirefoxWithoutAKnownProfileAmongSeveralIsNotGuessed) {
  BrowserFixture f;
  f.firefox(100, "w.work");
  f.firefox(200, std::nullopt);
  f.answer.windows = TabWindows{{"https://a/"}};
  CaptureReport report;
  log::Capture lines;
  auto result = captureRunningBrowsers(f.deps, true, report);
  // The identified profile is still returned alongside the failure message; only process 200 is
  // missing.
  ASSERT_EQ(result.browsers.size(), 1u);
  EXPECT_EQ(result.browsers[0].profileDirectory, "work");
  EXPECT_EQ(result.browsers[0].urls(), (URLList{"https://a/"}));
  EXPECT_EQ(report.failureMessage,
            "Could not identify one of the running Firefox profiles. Nothing was saved. Please try Capture again.");
  // Exactly one retry, even though the lookup fails again.
  EXPECT_EQ(lines.count("\U0001F98A [FIREFOX/PID] profile lookup unavailable; retrying once"), 1u);
  EXPECT_TRUE(lines.contains("PID 200 profile unknown among 2 processes"));
  // Process 200 is not asked for its tabs, as there is no profile to file them under.
  EXPECT_EQ(f.asked, (std::vector<std::int32_t>{100}));
}

TEST(CaptureRunningBrowsers, FirefoxTabsThroughTheBridgeAndWhatTheyLeftOut) {
  BrowserFixture f;
  f.firefox(100, "h.home");
  f.answer.windows = TabWindows{{"https://a/", "https://b/"}, {"https://c/"}};
  // Pages the companion left out lead to an informational message, not to a failure, and the
  // message does not give their number.
  f.answer.excluded = 2;
  CaptureReport report;
  auto result = captureRunningBrowsers(f.deps, true, report);
  ASSERT_EQ(result.browsers.size(), 1u);
  const auto& group = result.browsers[0];
  EXPECT_EQ(group.browserType, BrowserType::firefox);
  EXPECT_EQ(group.profileDirectory, "home");
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"https://a/", "https://b/"}, {"https://c/"}}));
  EXPECT_EQ(group.preferredMonitor, "Monitor 1");
  EXPECT_EQ(result.savedWindowSize, (Size{900, 700}));
  EXPECT_EQ(report.informationalMessage,
            "Firefox internal pages weren\u2019t saved. Your regular web tabs were included.");
  EXPECT_FALSE(report.failureMessage);

  // A fresh report, because the first one already carries a message. Clearing the windows makes
  // the bridge return nothing, so the capture warns and names the profile.
  CaptureReport without;
  f.answer.windows.reset();
  captureRunningBrowsers(f.deps, true, without);
  EXPECT_EQ(without.environmentWarnings,
            (std::vector<std::string>{
                "Firefox tabs weren\u2019t included for home. Connect the Firefox extension or add URLs manually."}));
}

TEST(CaptureRunningBrowsers, WithoutFirefoxTabsASingleUnknownProfileIsThisProfile) {
  BrowserFixture f;
  f.firefox(100, std::nullopt);
  CaptureReport report;
  // With Firefox tabs turned off, a single process with an unknown profile is no failure, unlike
  // one among several. Its profile name stays empty and the warning says "this profile" instead.
  auto result = captureRunningBrowsers(f.deps, false, report);
  ASSERT_EQ(result.browsers.size(), 1u);
  EXPECT_EQ(result.browsers[0].profileDirectory, "") << "two profiles, neither the default";
  EXPECT_TRUE(f.asked.empty()) << "the companion is not asked";
  EXPECT_EQ(
      report.environmentWarnings,
      (std::vector<std::string>{
          "Firefox tabs weren\u2019t included for this profile. Connect the Firefox extension or add URLs manually."}));
}

// The Chromium family answers through the same companion bridge, asked for the browser's first
// process; a browser without a connected companion gets its group without tabs and a warning.
TEST(CaptureRunningBrowsers, ChromiumBrowsersGiveTheirTabsThroughTheCompanion) {
  BrowserFixture f;
  f.add({.pid = 300, .appIdentity = "com.google.Chrome", .localizedName = "Google Chrome"});
  // A second process of the same browser. Only 300 is asked, so Chrome's tabs are not collected
  // twice.
  f.add({.pid = 301, .appIdentity = "com.google.Chrome", .localizedName = "Google Chrome"});
  f.add({.pid = 400, .appIdentity = "com.brave.Browser", .localizedName = "Brave"});
  f.window(300, 300, {0, 0, 1200, 800});
  f.answer.windows = TabWindows{{"https://a/", "https://b/"}, {"https://c/"}};
  f.withoutCompanion = {400};
  CaptureReport report;
  log::Capture lines;
  auto result = captureRunningBrowsers(f.deps, true, report);
  ASSERT_EQ(result.browsers.size(), 2u) << "one group per browser, from its first process";
  EXPECT_EQ(f.asked, (std::vector<std::int32_t>{300, 400}));
  EXPECT_EQ(result.browsers[0].browserType, BrowserType::chrome);
  // The temporary home has no Chromium profiles and names none as last active, so the rule for
  // nothing at all applies.
  EXPECT_EQ(result.browsers[0].profileDirectory, "Default");
  EXPECT_EQ(result.browsers[0].windowURLs(), (WindowURLLists{{"https://a/", "https://b/"}, {"https://c/"}}));
  EXPECT_EQ(result.browsers[1].browserType, BrowserType::brave);
  EXPECT_TRUE(result.browsers[1].urls().empty());
  // Without a companion the window lists are absent, not present and empty.
  EXPECT_FALSE(result.browsers[1].windowURLs());
  EXPECT_EQ(result.preferredMonitor, "Monitor 1");
  // The warning says Brave Browser although the process calls itself Brave, so the text does not
  // come from the process's name.
  EXPECT_EQ(report.environmentWarnings,
            (std::vector<std::string>{"Brave Browser tabs weren\u2019t included. Add the Larchwise companion to "
                                      "Brave Browser or add URLs manually."}));
  EXPECT_TRUE(lines.contains("Found running browser: Google Chrome PID=300 profile=unknown"));
}

// Each profile of a Chromium-family browser answers through its own companion: every profile's
// tabs are kept, each as a group of its own (which profile is which is the user's to say); a
// profile open without windows adds nothing. Opera takes the same companion.
TEST(CaptureRunningBrowsers, EachChromiumProfilesCompanionGivesAGroup) {
  BrowserFixture f;
  f.add({.pid = 300, .appIdentity = "com.google.Chrome", .localizedName = "Google Chrome"});
  f.add({.pid = 500, .appIdentity = "com.operasoftware.Opera", .localizedName = "Opera"});
  FirefoxCaptureBridge::TabCapture work, personal, idle;
  work.windows = TabWindows{{"https://work/"}};
  personal.windows = TabWindows{{"https://personal/a", "https://personal/b"}};
  // Set but empty: this companion replied and has no windows, so it causes neither a group nor a
  // warning.
  idle.windows = TabWindows{};
  // The idle profile sits in the middle to show that it leaves no gap: personal becomes the second
  // group. Opera has no entry here and gets `answer`.
  f.eachProfile[300] = {work, idle, personal};
  f.answer.windows = TabWindows{{"https://opera/"}};
  CaptureReport report;
  auto result = captureRunningBrowsers(f.deps, false, report);
  ASSERT_EQ(result.browsers.size(), 3u);
  EXPECT_EQ(result.browsers[0].browserType, BrowserType::chrome);
  EXPECT_EQ(result.browsers[0].urls(), (URLList{"https://work/"}));
  EXPECT_EQ(result.browsers[1].urls(), (URLList{"https://personal/a", "https://personal/b"}));
  // Two profiles replied and nothing tells which is which, so both names stay empty instead of
  // both becoming "Default".
  EXPECT_EQ(result.browsers[0].profileDirectory, "");
  EXPECT_EQ(result.browsers[1].profileDirectory, "");
  EXPECT_EQ(result.browsers[2].browserType, BrowserType::opera);
  EXPECT_EQ(result.browsers[2].urls(), (URLList{"https://opera/"}));
  EXPECT_EQ(f.asked, (std::vector<std::int32_t>{300, 500})) << "asked even without Firefox tabs";
  EXPECT_TRUE(report.environmentWarnings.empty());
}

TEST(CaptureRunningBrowsers, NoBrowserRunning) {
  BrowserFixture f;
  CaptureReport report;
  log::Capture lines;
  auto result = captureRunningBrowsers(f.deps, true, report);
  EXPECT_TRUE(result.browsers.empty());
  EXPECT_EQ(result.preferredMonitor, kAnyMonitor);
  // No running browser is not an error: the report stays as it was created, and only the log
  // mentions it.
  EXPECT_EQ(report, CaptureReport{});
  EXPECT_TRUE(lines.contains("  \u26A0\uFE0F No browser detected"));
}

}  // namespace
}  // namespace lw
