// The work of a restore on each Desktop and at its end, over recording steps: which browsers and
// applications each visit opens, the Firefox sweep, the running group and the frame sweep, the
// retry of unplaced applications, the ordering check, and a newer restore taking over at each check.

#include "launch/desktop_restore_visit.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "launch/app_plan.h"
#include "model/browser_type.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using namespace lw::testing;

// Cuts the 6 characters of the prefix and the 8 of the suffix: /apps/org.mail.desktop has 22,
// which leaves the 8 of org.mail. Prefix and suffix cannot overlap, so a path that passes both
// checks has at least 14 characters and the subtraction cannot wrap. Other paths have no identity.
std::optional<std::string> identityOf(const std::string& path) {
  const std::string prefix = "/apps/", suffix = ".desktop";
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
  return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

// Without an identity the name serves as one. The saved position matters to the launch step below:
// an application passed on with it is recorded as ":with-placement", so a test notices when the
// placement was not stripped.
ApplicationInfo visitApp(const std::string& name, const std::string& identity = "") {
  ApplicationInfo a;
  a.name = name;
  a.path = "/apps/" + (identity.empty() ? name : identity) + ".desktop";
  a.savedWindowPosition = Point{10, 10};
  return a;
}

// With positioned false the group has neither a saved position nor an arrangement, and the Firefox
// sweep has nothing to place it by.
BrowserGroup browser(BrowserType type, const std::string& profile = "", bool positioned = true) {
  BrowserGroup g;
  g.browserType = type;
  g.profileDirectory = profile;
  if (positioned) g.savedWindowPosition = Point{0, 0};
  return g;
}

// Joins with commas and gives an empty text for an empty list, which is how records such as
// "wait::4.0" come about.
std::string names(const std::vector<ApplicationInfo>& apps) {
  std::string out;
  for (const auto& a : apps) out += (out.empty() ? "" : ",") + a.name;
  return out;
}

// Records each call as a short text; answers from its fields. The asynchronous steps answer on
// the main executor, as the real ones do.
class RecordingSteps {
 public:
  explicit RecordingSteps(Executor& main) : main_(main) {}

  // The callbacks are matched to the fields of Steps by position, so their order here has to
  // follow that struct. They capture this, so the recorder must outlive the visit that holds them.
  DesktopRestoreVisit::Steps steps() {
    return {
        [this](const BrowserGroup& g, LaunchRun&, std::function<void()> done) {
          call("browser:" + std::string(json::enumText(g.browserType)));
          // Posted instead of called, so the visit goes on in a later turn of the main executor
          // and a restore superseded during the step is noticed at the next check.
          main_.post(std::move(done));
        },
        [this](const std::vector<BrowserGroup>& groups, LaunchRun&, bool openURLs, bool place,
               std::function<void()> done) {
          // A flag adds its suffix just when set: four groups with links but without placement
          // give "browsers:4:urls".
          call("browsers:" + std::to_string(groups.size()) + (openURLs ? ":urls" : "") + (place ? ":place" : ""));
          main_.post(std::move(done));
        },
        [this](const std::vector<ApplicationInfo>& apps, LaunchRun&, Seconds timeout, std::function<void()> done) {
          // Three characters of the number are kept, so 4 seconds, printed as 4.000000, becomes
          // "4.0".
          call("wait:" + names(apps) + ":" + std::to_string(timeout.count()).substr(0, 3));
          main_.post(std::move(done));
        },
        [this](int index, const std::vector<SpaceLayout>&, std::map<std::string, DeviceSpaceMap>&,
               std::function<void()> done) {
          call("spaces:" + std::to_string(index));
          main_.post(std::move(done));
        },
        [this](const BrowserGroup& g, const std::vector<Rect>&,
               double) -> std::optional<std::pair<pid_t, WindowLocation>> {
          call("probe:" + g.profileDirectory);
          // A profile without an entry stands for a group with no window found. A known one
          // answers with the fixed pid 4242, which the expected log line repeats.
          auto it = firefox.find(g.profileDirectory);
          if (it == firefox.end()) return std::nullopt;
          return std::make_pair(pid_t(4242), it->second);
        },
        [this](const BrowserGroup& g, LaunchRun&) {
          call("placeFirefox:" + g.profileDirectory);
          // The answer is immediate, unlike that of placeLaunched, which goes through the main
          // executor and is a success whatever placeAnswer says.
          return placeAnswer;
        },
        [this](const BrowserGroup& g, LaunchRun&, std::function<void(bool)> done) {
          call("placeLaunched:" + std::string(json::enumText(g.browserType)));
          main_.post([done] { done(true); });
        },
        [this](const ApplicationInfo& a, LaunchRun&, const AppPlanFacts&) {
          call("plan:" + a.name);
          // False leaves the application out of the launch.
          return !skipInPlan.count(a.name);
        },
        [this](const std::vector<ApplicationInfo>& apps, int attempts, LaunchRun&, bool own, bool skip) {
          call("frames:" + names(apps) + ":" + std::to_string(attempts) + (own ? ":own" : "") + (skip ? ":skip" : ""));
          // The same names come back whichever applications were passed in, so a test sets this
          // for the one frame call it cares about.
          return notPlaced;
        },
        [this](const std::vector<ApplicationInfo>& apps, LaunchRun&, std::function<void()> done) {
          for (const auto& a : apps) {
            // Bare means that the fields that could place a window are at their defaults; one
            // saved position is enough to lose that.
            bool bare = a.preferredMonitor == kAnyMonitor && a.windowArrangement == WindowArrangement::none &&
                        !a.preferredDesktop && !a.savedWindowPosition && !a.savedWindowSize;
            call("launch:" + a.name + (bare ? "" : ":with-placement"));
          }
          // Answers before returning, not through the main executor like the other steps with a
          // done callback.
          done();
        },
        [this](LaunchRun&) { call("folders"); },
    };
  }

  std::vector<std::string> calls;
  // Where the window of a Firefox group is, keyed by its profile directory.
  std::map<std::string, WindowLocation> firefox;
  bool placeAnswer = true;
  std::set<std::string> skipInPlan;
  std::vector<std::string> notPlaced;
  // Runs after each call is recorded, with its text.
  std::function<void(const std::string&)> onCall;

 private:
  // The text is stored before the hook runs, so a hook that reads the size of calls counts the
  // current call too. The hook runs before the step posts its answer, so a takeover in it happens
  // while the step is still under way.
  void call(const std::string& what) {
    calls.push_back(what);
    if (onCall) onCall(what);
  }
  Executor& main_;
};

// The three executors are manual and share one clock, so a whole visit runs on the test's thread
// and in a repeatable order. The members above visit are what it is built from, so they have to
// stay above it.
struct VisitRig {
  RunRig rig;
  ManualExecutor placement{rig.clock};
  ManualExecutor global{rig.clock};
  NotificationCenter notifications;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  LaunchLineLog launchLog{nullptr, rig.main};
  RecordingSteps steps{rig.main};
  // Browser types missing from this set count as not installed; Safari and Brave are not in it.
  std::set<BrowserType> installed{BrowserType::chrome, BrowserType::firefox};
  DesktopRestoreVisit visit{{rig.main, placement, global, rig.hud, rig.telemetry, notifications, *settings, launchLog,
                             steps.steps(), [this](BrowserType type) { return installed.count(type) > 0; },
                             identityOf}};
  // The workspace, filled before the first step makes the run.
  BrowserProfile workspace;
  std::shared_ptr<AcrossSpacesRestore> restore = std::make_shared<AcrossSpacesRestore>();
  std::shared_ptr<LaunchRun> launch;
  std::optional<bool> answered;
  // Two levels: the outer one is empty until the callback has run, the inner one is empty when the
  // restore ended without a card.
  std::optional<std::optional<HUDState>> finished;

  // Position and Desktop differ by one here: position 0 is Desktop 1, the primary one, and
  // position 1 is Desktop 2.
  VisitRig() {
    workspace.name = "Work";
    workspace.id = Uuid::random();
    restore->primarySpaceIndex = 1;
    restore->visitOrder = {1, 2, 3};
    restore->deviceMap = std::make_shared<std::map<std::string, DeviceSpaceMap>>();
  }

  // Made on first use and then reused, so several steps of one test share its phases and verdicts.
  // The restore is attached by shared pointer, and a test can go on changing it afterwards.
  LaunchRun& run() {
    if (!launch) {
      launch = rig.run(workspace);
      launch->acrossSpaces = restore;
    }
    return *launch;
  }
  // Virtual time moves just when the two other executors have nothing pending, and then by exactly
  // the main executor's next delay, so waits pass at once without being skipped over. It ends when
  // no delay is left; the bound of 200 rounds keeps work that posts itself again from hanging the
  // test.
  void settle() {
    for (int i = 0; i < 200; ++i) {
      rig.main.runUntilIdle();
      placement.runUntilIdle();
      global.runUntilIdle();
      rig.main.runUntilIdle();
      if (placement.pendingCount() || global.pendingCount()) continue;
      auto delay = rig.main.nextDelay();
      if (!delay) break;
      rig.main.advanceBy(*delay);
    }
  }
  // The argument is an index into visitOrder, not a Desktop number. The old answer is dropped
  // first, so a visit that never answers cannot pass on the result of the one before.
  void visitDesktop(std::size_t position) {
    restore->visitPosition = position;
    answered.reset();
    visit.launchOnSpace(run(), [this](bool goOn) { answered = goOn; });
    settle();
  }
  // Works on the Desktop of the current visitPosition, which a test sets itself or leaves at its
  // default.
  void sweep() {
    answered.reset();
    visit.frameSweep(run(), [this](bool goOn) { answered = goOn; });
    settle();
  }
  void finish() {
    visit.returnToPrimaryAndFinish(run(), [this](std::optional<HUDState> state) { finished = state; });
    settle();
  }
  // A newer restore takes over.
  void supersede() { run().supersede(); }
};

TEST(DesktopRestoreVisit, BrowsersOpenOneAfterAnotherExceptOnThePrimaryDesktop) {
  VisitRig v;
  v.restore->browsersBySpace[1] = {browser(BrowserType::chrome, "Default")};
  v.restore->browsersBySpace[2] = {browser(BrowserType::safari), browser(BrowserType::chrome, "Default"),
                                   browser(BrowserType::firefox, "work")};
  // A copy of the Firefox group on Desktop 2, so it carries the same id. The sweep goes through
  // the workspace's browsers and therefore probes it on the primary Desktop too.
  v.workspace.browsers = {v.restore->browsersBySpace[2][2]};
  // The probe finds no window, so the group is not marked as swept and is probed again on the next
  // Desktop.
  v.visitDesktop(0);
  EXPECT_EQ(v.steps.calls, std::vector<std::string>{"probe:work"}) << "the primary Desktop's browsers wait";
  EXPECT_EQ(v.answered, true);

  v.steps.calls.clear();
  log::Capture lines;
  v.visitDesktop(1);
  // Safari has no build here: skipped without a line. No applications: no plan, wait or frames.
  EXPECT_EQ(v.steps.calls, (std::vector<std::string>{"browser:Google Chrome", "browser:Firefox", "probe:work"}));
  EXPECT_TRUE(lines.contains("🌐 [RESTORE] launching browser Google Chrome on Space 2"));
  EXPECT_FALSE(lines.contains("Safari"));
  EXPECT_EQ(v.answered, true);
}

TEST(DesktopRestoreVisit, FirefoxSweepPlacesAWindowShownHereOnce) {
  VisitRig v;
  auto placed = browser(BrowserType::firefox, "here");
  auto elsewhere = browser(BrowserType::firefox, "away");
  auto unplaced = browser(BrowserType::firefox, "bare", false);  // no position, no arrangement
  auto arranged = browser(BrowserType::firefox, "halves", false);
  // An arrangement is enough to take part in the sweep, even without a saved position.
  arranged.windowArrangement = WindowArrangement::leftHalf;
  v.workspace.browsers = {placed, elsewhere, unplaced, arranged, browser(BrowserType::chrome, "Default")};
  v.steps.firefox = {
      {"here", WindowLocation::here}, {"away", WindowLocation::anotherSpace}, {"halves", WindowLocation::here}};

  log::Capture lines;
  v.visitDesktop(1);
  // The probes follow the order of the workspace. The group with no layout and the Chrome group
  // are passed over, and the one on another Space is probed but not placed.
  EXPECT_EQ(v.steps.calls, (std::vector<std::string>{"probe:here", "placeFirefox:here", "probe:away", "probe:halves",
                                                     "placeFirefox:halves"}));
  EXPECT_TRUE(lines.contains("🦊 [FIREFOX/SWEEP] profile 'away' PID 4242 on S2: anotherSpace"));
  // Just groups that were really placed are marked, which is what keeps them out of later visits.
  EXPECT_EQ(v.restore->sweptFirefoxGroups, (std::set<Uuid>{placed.id, arranged.id}));

  // On the next Desktop only the group whose window was elsewhere is probed again.
  v.steps.calls.clear();
  v.visitDesktop(2);
  EXPECT_EQ(v.steps.calls, std::vector<std::string>{"probe:away"});

  // A placement that fails leaves the group for the next visit.
  v.steps.firefox["away"] = WindowLocation::here;
  // The window is now on this Desktop but placing it fails, so the group must stay unmarked.
  v.steps.placeAnswer = false;
  v.visitDesktop(2);
  EXPECT_FALSE(v.restore->sweptFirefoxGroups.count(elsewhere.id));
}

TEST(DesktopRestoreVisit, ChosenApplicationsStartTogetherBareThenAreAwaitedAndFramed) {
  VisitRig v;
  v.restore->appsBySpace[2] = {visitApp("Editor"), visitApp("Mail"), visitApp("Notes")};
  v.steps.skipInPlan = {"Mail"};
  std::size_t launchesBeforeWait = 0;
  // Takes the number of recorded calls at the moment the wait begins.
  v.steps.onCall = [&](const std::string& what) {
    if (what.starts_with("wait:")) launchesBeforeWait = v.steps.calls.size();
  };
  v.visitDesktop(1);
  // The launches carry no ":with-placement" although visitApp gives a saved position: placement is
  // left to the frame call after the wait.
  EXPECT_EQ(v.steps.calls,
            (std::vector<std::string>{"plan:Editor", "plan:Mail", "plan:Notes", "launch:Editor", "launch:Notes",
                                      "wait:Editor,Notes:4.0", "frames:Editor,Notes:4:own"}));
  // Three plans, two launches and the wait itself make six.
  EXPECT_EQ(launchesBeforeWait, 6u) << "the wait starts once both launches have returned";
  EXPECT_EQ(v.run().phases().back(), "launch-apps");
  // The list keeps what was really chosen; the frame sweep reads it later to tell relaunched
  // applications from running ones.
  EXPECT_EQ(names(v.restore->launchList), "Editor,Notes");

  // Nothing chosen: no phase, no launch, the (empty) wait and frame call still run.
  VisitRig none;
  none.restore->appsBySpace[2] = {visitApp("Editor")};
  none.steps.skipInPlan = {"Editor"};
  none.visitDesktop(1);
  EXPECT_EQ(none.steps.calls, (std::vector<std::string>{"plan:Editor", "wait::4.0", "frames::4:own"}));
  auto phases = none.run().phases();
  EXPECT_EQ(std::count(phases.begin(), phases.end(), "launch-apps"), 0);
}

// The workspace holds one application for each reason to be taken or left out, so the two lists of
// frame calls show which rule applied to which.
TEST(DesktopRestoreVisit, RunningGroupThenSweepOfOtherThenUntouchedCandidates) {
  VisitRig v;
  auto term = visitApp("Terminal", "com.apple.Terminal");  // the desktop's default terminal
  // The command makes the terminal an exception: it is in the launch list like Editor, yet it is
  // still arranged with the running group.
  term.customOptions.push_back(AppOption{});
  term.customOptions.back().type = AppOptionType::terminalCommand;
  term.customOptions.back().value = "make";
  auto launched = visitApp("Editor", "org.editor");
  auto kept = visitApp("Mail", "org.mail");
  auto disabled = visitApp("Chat", "org.chat");
  disabled.isEnabled = false;
  // It has an identity of its own and is not on this Desktop; the shared name alone keeps it out
  // of the sweep.
  auto sameName = visitApp("Mail", "org.other-mail");  // another entry named like one of this Desktop
  auto placedEarlier = visitApp("Music", "org.music");
  auto untouched = visitApp("Files", "org.files");
  auto fresh = visitApp("Paint", "org.paint");
  v.workspace.applications = {term, launched, kept, disabled, sameName, placedEarlier, untouched, fresh};
  v.restore->appsBySpace[2] = {term, launched, kept};
  // Files is running and not on this Desktop, which makes it the untouched candidate. Paint is not
  // listed, so it is tried first and without the skip flag. Chat is listed but disabled, so it
  // appears nowhere.
  v.restore->facts.nonRelaunchedRunning = {"com.apple.Terminal", "org.editor", "org.mail", "org.files", "org.chat"};
  v.restore->launchList = {term, launched};
  v.restore->visitPosition = 1;
  // An application with a placed verdict is no longer a candidate, so Music drops out.
  v.run().verdicts.placed(launchItem(placedEarlier));
  log::Capture lines;
  v.sweep();
  // A terminal given a command runs in its process: it is arranged as a running application.
  EXPECT_EQ(v.steps.calls,
            (std::vector<std::string>{"frames:Terminal,Mail:4:own:skip", "frames:Paint:1", "frames:Files:1:skip"}));
  EXPECT_TRUE(lines.contains("🪟 [ARRANGE-RUNNING] space=2: 2 non-relaunched running app(s)"));
  EXPECT_TRUE(lines.contains(
      "🖼️ [FRAME] sweep on space 2: trying 2 app(s) placed elsewhere in the capture (1 untouched)"));

  // No candidates: no line, no call.
  VisitRig quiet;
  // The one application belongs to the Desktop being swept, so nothing is left that was captured
  // elsewhere.
  quiet.workspace.applications = {visitApp("Editor")};
  quiet.restore->appsBySpace[1] = {visitApp("Editor")};
  lines.clear();
  quiet.sweep();
  EXPECT_TRUE(quiet.steps.calls.empty());
  EXPECT_FALSE(lines.contains("[FRAME]"));
  EXPECT_EQ(quiet.answered, true);
}

// The check needs a preflight-read in the list and no mutating phase before it. Reading phases
// such as ax-read may come first.
TEST(DesktopRestoreVisit, PreflightPrecedesMutations) {
  struct Case {
    std::vector<std::string> phases;
    bool holds;
  };
  // A list without the preflight fails even when nothing in it mutates, and so does the empty
  // list.
  for (const auto& c : std::vector<Case>{{{"preflight-read", "space-switch", "launch-apps"}, true},
                                         {{"space-switch", "preflight-read"}, false},
                                         {{"ax-read"}, false},
                                         {{"preflight-read"}, true},
                                         {{}, false},
                                         {{"ax-read", "preflight-read", "compositor-nudge"}, true},
                                         {{"miniaturize-self", "preflight-read"}, false}})
    EXPECT_EQ(DesktopRestoreVisit::preflightPrecedesMutations(c.phases), c.holds) << ::testing::PrintToString(c.phases);
}

TEST(DesktopRestoreVisit, TheEndReturnsRetriesChecksOpensFoldersAndPrimaryBrowsersThenFinishes) {
  VisitRig v;
  auto chrome = browser(BrowserType::chrome, "Default");
  auto noProfile = browser(BrowserType::brave);
  auto swept = browser(BrowserType::firefox, "swept");
  auto bare = browser(BrowserType::firefox, "bare", false);
  // The four groups are opened together, but one is placed afterwards: Brave has no profile
  // directory, one Firefox was swept earlier and the other has no layout.
  v.restore->browsersBySpace[1] = {chrome, noProfile, swept, bare};
  v.restore->sweptFirefoxGroups = {swept.id};
  v.workspace.browsers = {chrome};
  const auto editor = visitApp("Editor"), mail = visitApp("Mail");
  v.workspace.applications = {editor, mail};
  // Recorded before the end begins, so the ordering check finds it ahead of the phases that
  // finishing adds.
  v.run().recordPhase("preflight-read");
  v.run().verdicts.unplaced(launchItem(editor), UnplacedApp::Reason::noWindowFound);
  v.run().verdicts.unplaced(launchItem(mail), UnplacedApp::Reason::noWindowFound);
  v.run().verdicts.unplaced(launchItem(chrome), UnplacedApp::Reason::noWindowFound);
  // The retry gets Editor and Mail and reports Mail as still not placed, so Editor alone loses its
  // issue.
  v.steps.notPlaced = {"Mail"};
  std::optional<std::string> posted;
  auto sub = v.notifications.addObserver(kBrowserProfilesMayHaveChanged,
                                         [&](const json::Json& info) { posted = info.value("browserType", ""); });

  log::Capture lines;
  v.finish();
  // The folders open beside the browsers, on a worker.
  auto folders = std::find(v.steps.calls.begin(), v.steps.calls.end(), "folders");
  // Erasing the end iterator is undefined, so a missing call has to stop the test here. The entry
  // is then removed because its place among the browser steps is not fixed.
  ASSERT_NE(folders, v.steps.calls.end());
  v.steps.calls.erase(folders);
  EXPECT_EQ(v.steps.calls, (std::vector<std::string>{"spaces:1", "frames:Editor,Mail:1", "browsers:4:urls",
                                                     "placeLaunched:Google Chrome"}));
  EXPECT_TRUE(lines.contains("🖼️ [FRAME] retrying 2 unplaced app(s) from the primary Space"));
  EXPECT_TRUE(lines.contains("🖼️ [FRAME] ✅ placed on retry: Editor"));
  // The browser was not retried, so the retry cannot have placed it: it keeps its issue.
  std::vector<std::string> left;
  for (const auto& issue : v.run().verdicts.unplacedApps()) left.push_back(issue.name);
  EXPECT_EQ(left, (std::vector<std::string>{"Mail", "Google Chrome"}));
  EXPECT_TRUE(lines.contains("compositor nudge: ")) << ::testing::PrintToString(lines.lines());
  EXPECT_TRUE(lines.contains("🧩 [PHASE] ✅ invariant holds: preflight ran before every mutation"));
  EXPECT_TRUE(lines.contains("🦊 [FIREFOX/PLACE] 'swept' already placed during Desktop sweep"));
  EXPECT_TRUE(lines.contains("🦊 [FIREFOX/PLACE] 'bare' has no captured window or requested layout"));
  EXPECT_EQ(posted, "Google Chrome");
  // Both levels must be set: the callback ran and it was given a card.
  ASSERT_TRUE(v.finished && *v.finished);
  EXPECT_TRUE((*v.finished)->as<HUDState::Loading>() == nullptr);
  EXPECT_EQ(v.rig.endings, std::vector<std::string>{"1:finished"});
}

TEST(DesktopRestoreVisit, AnOrderingViolationIsReportedAndTheRestoreGoesOn) {
  VisitRig v;
  // The two phases are recorded in the wrong order on purpose: a switch of Space before the
  // preflight.
  v.run().recordPhase("space-switch");
  v.run().recordPhase("preflight-read");
  log::Capture lines;
  v.finish();
  // Read after the end, because finishing can add phases and the log line lists them too.
  const auto phases = v.run().phases();
  std::string listed;
  // Builds the list as the log prints it, for example "space-switch", "preflight-read" with the
  // quotes and a comma between.
  for (const auto& p : phases) listed += (listed.empty() ? "\"" : ", \"") + p + "\"";
  EXPECT_TRUE(lines.contains("🧩 [PHASE] ⛔️ INVARIANT VIOLATED — preflight did not precede every mutation: [" +
                             listed + "]"))
      << ::testing::PrintToString(lines.lines());
  ASSERT_EQ(v.rig.telemetry.crash.messages.size(), 1u);
  EXPECT_EQ(v.rig.telemetry.crash.messages[0].text, "restore_ordering_violation");
  // The violation is reported but does not cost the user the final card.
  ASSERT_TRUE(v.finished && *v.finished);
}

// A visit that lost its place must answer false and launch no application; an end that lost it
// must call back without a card and leave the run unfinished.
TEST(DesktopRestoreVisit, ANewerRestoreTakesOverAtEachCheck) {
  struct Case {
    const char* name;
    bool atEnd;
    // The call during which the newer restore takes over ("" : before the step starts).
    std::string during;
    std::string line;  // empty: the step stops without a line
  };
  // The cases follow the order of the work, first those of a visit and then those of the end. A
  // text in the third field has to match a recorded call exactly, or the takeover never happens.
  const std::vector<Case> cases{
      {"Firefox sweep before the probe", false, "browser:Google Chrome", ""},
      {"Firefox sweep after the probe", false, "probe:work", ""},
      {"the plan", false, "plan:Editor",
       "⏭️ [RESTORE] superseded while deciding what to launch on Space 2 — stopping"},
      {"the return", true, "", "⏭️ [RESTORE] superseded — not returning to the primary Space"},
      {"the settle", true, "spaces:1", "⏭️ [RESTORE] superseded during the settle — not nudging the compositor"},
      {"the retry", true, "frames:Editor:1", "was superseded during the retry — not touching the newer one's results"},
      {"the primary browsers", true, "browsers:1:urls", ""},
      {"the pause after them", true, "notification", ""},
      {"the hand-over", true, "placeLaunched:Google Chrome", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisitRig v;
    // The setup gives each step something to do, so the call named by a case really occurs: a
    // browser on both Desktops, a Firefox window shown here, and an application that is both
    // planned and unplaced.
    v.restore->browsersBySpace[2] = {browser(BrowserType::chrome, "Default")};
    v.restore->browsersBySpace[1] = {browser(BrowserType::chrome, "Default")};
    v.workspace.browsers = {browser(BrowserType::firefox, "work")};
    const auto editor = visitApp("Editor");
    v.workspace.applications = {editor};
    v.restore->appsBySpace[2] = {editor};
    v.steps.firefox = {{"work", WindowLocation::here}};
    v.run().verdicts.unplaced(launchItem(editor), UnplacedApp::Reason::noWindowFound);
    // Recorded texts are never empty, so the case with an empty name is not triggered here but
    // before the step starts.
    v.steps.onCall = [&](const std::string& what) {
      if (what == c.during) v.supersede();
    };
    // The notification is not one of the recorded steps, so its case needs an observer of its own.
    auto sub = v.notifications.addObserver(kBrowserProfilesMayHaveChanged, [&](const json::Json&) {
      if (c.during == "notification") v.supersede();
    });
    if (c.during.empty()) v.supersede();
    log::Capture lines;
    if (c.atEnd)
      v.finish();
    else
      v.visitDesktop(1);
    if (!c.line.empty()) {
      EXPECT_TRUE(lines.contains(c.line)) << ::testing::PrintToString(lines.lines());
    }
    if (c.atEnd) {
      // The callback must have run, which the outer level shows, and the empty inner level means
      // there is no card to show.
      ASSERT_TRUE(v.finished.has_value());
      EXPECT_FALSE(*v.finished);
      EXPECT_FALSE(lines.contains("ends without its card")) << "the run never reached its end";
    } else {
      EXPECT_EQ(v.answered, false);
      // Counts application launches alone, since a browser may already have been opened before the
      // takeover.
      EXPECT_EQ(std::count_if(v.steps.calls.begin(), v.steps.calls.end(),
                              [](const std::string& s) { return s.starts_with("launch:"); }),
                0);
    }
  }
}

}  // namespace
}  // namespace lw
