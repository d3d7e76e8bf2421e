/*
 * Scans the small two-monitor world and checks both the conflicts that come back and the log lines
 * that explain each decision. A scan first passes the workspace applications through a gate that
 * yields a target monitor and Desktop, then compares each target with the windows of the running
 * application. The tests set the layouts before capture(), because only a binding made from the
 * present layouts can lead to a conflict. They open the log capture just before the scan, so that
 * it holds the lines of that scan alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/log.h"
#include "conflict_fixture.h"

namespace lw {
namespace {

using namespace lw::testing;
using R = SpaceConflictResolver;

// Editor asks for Desktop 1 of monitor A, which a capture bound; it runs on Desktop 2 (id 12).
void editorOnDesktopTwo(ConflictWorld& w) {
  w.layouts = {layoutOf(kDisplayA, 1, {"org.ex.editor"}), layoutOf(kDisplayA, 2, {"org.ex.term"})};
  // Binds whatever layouts exist at this moment, so they have to be filled in first. Layouts added
  // later no longer match the capture, and the target then counts as inferred.
  w.capture();
  w.want("Editor", "org.ex.editor", 1);
  w.run(100, "org.ex.editor", "Editor");
  // The default frame of 800 by 600 is large enough to be credible evidence of where the editor
  // is.
  w.window(100, 1000, 12);
}

TEST(ConflictScan, DecidesEachApplicationAndSaysWhy) {
  // Each case changes the world made by editorOnDesktopTwo(), which on its own gives one conflict,
  // and names the outcome and the log line that this change must produce.
  struct Case {
    const char* name;
    std::function<void(ConflictWorld&)> change;
    bool conflict;
    std::string line;  // a line the decision must log
    bool mustAsk = false;
  };
  std::vector<Case> cases{
      {"absent from its Desktop", [](ConflictWorld&) {}, true,
       "🛠 [CONFLICT-SCAN] 'Editor' evidence: credible=[12] other=[] target=id11 → absent"},
      {"already has a window there", [](ConflictWorld& w) { w.window(100, 1001, 11); }, false,
       "🛠 [CONFLICT-SCAN] 'Editor' already has a window on S1/id11 → no conflict"},
      {"only an unverifiable window there",
       [](ConflictWorld& w) {
         // At 150 by 80 the window is too small to prove that the editor is on Desktop 11. Window
         // 1000 is still credible on Desktop 12, so the conflict stands but needs the user's
         // answer.
         w.window(100, 1001, 11, {100, 100, 150, 80});
       },
       true,
       "🛠 [CONFLICT-SCAN] 'Editor' has only an unverifiable window on S1/id11 — treating as a conflict, and "
       "asking "
       "before moving",
       true},
      {"not running", [](ConflictWorld& w) { w.running.remove(100); }, false,
       "🛠 [CONFLICT-SCAN] 'org.ex.editor' not running → no conflict possible"},
      {"layouts changed since the capture",
       [](ConflictWorld& w) { w.layouts.push_back(layoutOf(kDisplayA, 3, {"org.ex.other"})); }, false,
       "🛠 [CONFLICT-SCAN] 'Editor' target came from inferred, not from a capture → report only, never a quit"},
      {"never captured", [](ConflictWorld& w) { w.spaceMaps.clear(); }, false,
       "🛠 [CONFLICT-SCAN] 'Editor' target came from ordinal, not from a capture → report only, never a quit"},
      {"two slots bound to one Desktop",
       [](ConflictWorld& w) { w.spaceMaps[kDisplayA].bindings[2] = w.spaceMaps[kDisplayA].bindings[1]; }, false,
       "🛠 [CONFLICT-SCAN] 'Editor' skipped — its Desktop is claimed by more than one group"},
      {"no credible window anywhere",
       [](ConflictWorld& w) { w.windows.update(1000, [](auto& win) {
                                // Shrinks the only window to the same unverifiable size. Without a
                                // credible window there is no current Desktop to compare, and the
                                // application is skipped.
                                win.frame = {0, 0, 150, 80};
                              }); }, false,
       "🛠 [CONFLICT-SCAN] 'Editor' could not resolve current space (no visible window / SLSCopySpacesForWindows "
       "nil). Skip."},
      {"Desktop number beyond the display's", [](ConflictWorld& w) { w.applications[0].preferredDesktop = 5; }, false,
       "🛠 [CONFLICT-SCAN] 'Editor' target spaceIndex=5 on display 000000AA → CAN'T resolve. Skip."},
      {"same Desktop number on another monitor, monitor not pinned",
       [](ConflictWorld& w) {
         // Monitor A keeps its ids, so the captured target is still Desktop 11. Desktop 21 is the
         // first one of monitor B, which makes the number 1 on both sides, and x=2000 lies on B
         // because B starts at 1920.
         w.separateDesktops();
         w.windows.removeWindow(1000);
         w.window(100, 1000, 21, {2000, 100, 800, 600});
       },
       false, "🛠 [CONFLICT-SCAN] 'Editor' match: space=true (curIdx=1 targetLiveIdx=1) monitor=true"},
      {"same Desktop number on another monitor, monitor pinned",
       [](ConflictWorld& w) {
         w.separateDesktops();
         w.windows.removeWindow(1000);
         w.window(100, 1000, 21, {2000, 100, 800, 600});
         // The one difference from the case before: with the monitor assigned by the user, an
         // equal Desktop number on the other monitor no longer counts as a match.
         w.applications[0].monitorWasUserAssigned = true;
       },
       true, "🛠 [CONFLICT-SCAN] 'Editor' match: space=true (curIdx=1 targetLiveIdx=1) monitor=false"},
      // Every monitor shows the one list: an application of monitor 2 is judged on it.
      {"saved on monitor 2, on the wrong Desktop of the shared list",
       [](ConflictWorld& w) {
         // The target becomes monitor 2, yet its Desktop 1 is still id 11 from the list filed
         // under A. The window is on the right monitor and on the wrong Desktop, 12 instead of 11.
         w.applications[0].preferredMonitor = "Monitor 2";
         w.windows.removeWindow(1000);
         w.window(100, 1000, 12, {2000, 100, 800, 600});
       },
       true, "🛠 [CONFLICT-SCAN] 'Editor' current=(M2, S2/id12) target=(M2, S1/id11)"},
      {"any monitor, on monitor 2 and the wrong Desktop",
       [](ConflictWorld& w) {
         // This label resolves to the primary monitor, so the target reads M1 while the window is
         // on M2. The conflict comes from the Desktop number, 2 against 1.
         w.applications[0].preferredMonitor = "Any Monitor";
         w.windows.removeWindow(1000);
         w.window(100, 1000, 12, {2000, 100, 800, 600});
       },
       true, "🛠 [CONFLICT-SCAN] 'Editor' current=(M2, S2/id12) target=(M1, S1/id11)"},
      {"windows on two Desktops", [](ConflictWorld& w) { w.window(100, 1001, 13); }, true,
       "🛠 [CONFLICT-SCAN] 'Editor' has windows on 2 Desktops → asking which to move", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for every case keeps one change from leaking into the next.
    ConflictWorld w;
    editorOnDesktopTwo(w);
    c.change(w);
    log::Capture logs;
    auto conflicts = w.scan();
    EXPECT_TRUE(logs.contains(c.line)) << ::testing::PrintToString(logs.lines());
    // Has to stop the test on a mismatch, because the first conflict is read below.
    ASSERT_EQ(conflicts.size(), c.conflict ? 1u : 0u);
    if (!c.conflict) continue;
    // An unverifiable window, or windows on several Desktops, make the conflict one the user must confirm.
    EXPECT_EQ(conflicts[0].quitMayCloseAnotherWindow || conflicts[0].hasWindowsOnSeveralDesktops, c.mustAsk);
    if (c.mustAsk) {
      // Both reasons for asking lead to the same list of conflicts to confirm.
      EXPECT_EQ(R::conflictsNeedingConfirmation(conflicts).size(), 1u);
    }
  }
}

TEST(ConflictScan, TheConflictCarriesWhereTheApplicationIsAndWhereItGoes) {
  ConflictWorld w;
  editorOnDesktopTwo(w);
  w.applications[0].desktopWasUserAssigned = true;
  // An earlier failure for this identity does not hide the conflict, it only marks it.
  w.settings->setStringArray(R::kFailedAppIdentitiesKey, {"org.ex.editor"});
  w.processes.parents.insert(100);
  // A check left over from an earlier run, which a new scan must drop.
  w.resolver->addPendingRelaunchCheck({"x", "X", 1, 1});

  auto conflicts = w.scan();
  ASSERT_EQ(conflicts.size(), 1u);
  const auto& c = conflicts[0];
  EXPECT_FALSE(c.id.isNil());
  EXPECT_EQ(c.appIdentity, "org.ex.editor");
  EXPECT_EQ(c.appName, "Editor");
  EXPECT_EQ(c.appIcon, "org.ex.editor");
  EXPECT_EQ(c.appURL, "/apps/org.ex.editor.desktop");
  EXPECT_EQ(c.currentSpaceIndex, 2);
  EXPECT_EQ(c.currentSpaceID, 12u);
  EXPECT_EQ(c.targetSpaceIndex, 1);
  EXPECT_EQ(c.targetSpaceID, 11u);
  EXPECT_EQ(c.displayUUID, kDisplayA);
  EXPECT_EQ(c.targetMonitorIndex, 1);
  EXPECT_EQ(c.currentDisplayUUID, kDisplayA);
  EXPECT_EQ(c.currentMonitorIndex, 1);
  // The edited table has no entry for pid 100, so its state cannot be told and the result is the
  // cautious one.
  EXPECT_EQ(c.unsavedIndicator, UnsavedIndicator::maybeUnsaved);
  EXPECT_TRUE(c.isUserPinned);
  EXPECT_TRUE(c.previouslyFailedToMove);
  EXPECT_EQ(c.runningApp.pid, 100);
  // Desktop 2 to Desktop 1 on the same display: the number changes and the monitor does not.
  EXPECT_TRUE(c.changesDesktop());
  EXPECT_FALSE(c.changesMonitor());
  EXPECT_TRUE(w.resolver->pendingRelaunchChecks().empty());
  // The scan only reports: nothing was asked of the application.
  EXPECT_TRUE(w.running.requests().empty());
}

TEST(ConflictScan, GateTurnsApplicationsIntoTargetsOrSaysWhyNot) {
  ConflictWorld w;
  // These layouts are never bound by capture(). They matter here only as a source for a display
  // when the label gives none.
  w.layouts = {layoutOf(kDisplayB, 1, {"org.ex.far"}), layoutOf(kDisplayA, 1, {"org.ex.spaced"})};
  // want() returns a reference into a growing vector, so it is used at once and not kept past the
  // next call.
  w.want("Off", "org.ex.off", 1).isEnabled = false;
  // The path lies outside "/apps/", so the fixture's lookup finds no identity for it.
  w.want("Nowhere", "", 1).path = "/usr/bin/nowhere";
  w.want("Zero", "org.ex.zero", 0);
  // With 0 above, this tests both sides of the accepted range of 1 to 64.
  w.want("High", "org.ex.high", 65);
  w.want("Unset", "org.ex.unset", std::nullopt);
  w.want("Far", "org.ex.far", 1, "Monitor 3");    // no third monitor: the layout's display stands in
  w.want("Lost", "org.ex.lost", 1, "Monitor 3");  // ... and without a layout naming it, nothing does
  w.want("Any", "org.ex.any", 2, "Any Monitor");
  // Spaces around the number: no display for the label, but the monitor number reads through them.
  w.want("Spaced", "org.ex.spaced", 1, "Monitor  2 ");
  w.want("Twice", "org.ex.twice", 1);
  w.want("Twice", "org.ex.twice", 2, "Monitor 2");  // the later one wins

  log::Capture logs;
  w.scan();
  // Ten of the eleven applications are enabled. Five pass the gate, but the two entries of
  // org.ex.twice share one identity, so four targets remain.
  std::vector<std::string> expected{
      "🛠 [CONFLICT-GATE] skip 'Nowhere' — bundle ID unresolvable from path /usr/bin/nowhere",
      "🛠 [CONFLICT-GATE] skip 'Zero' (org.ex.zero) — preferredDesktop=0 out of 1...64 range",
      "🛠 [CONFLICT-GATE] skip 'High' (org.ex.high) — preferredDesktop=65 out of 1...64 range",
      "🛠 [CONFLICT-GATE] skip 'Unset' (org.ex.unset) — preferredDesktop=nil out of 1...64 range",
      "🛠 [CONFLICT-GATE] ✓ 'Far' (org.ex.far) target=M3/S1 flags(desktop=false, monitor=false)",
      "🛠 [CONFLICT-GATE] skip 'Lost' (org.ex.lost) — could not resolve display UUID for monitor='Monitor 3' (and "
      "no "
      "layoutDerivedDisplay fallback)",
      "🛠 [CONFLICT-GATE] ✓ 'Any' (org.ex.any) target=M1/S2 flags(desktop=false, monitor=false)",
      "🛠 [CONFLICT-GATE] ✓ 'Spaced' (org.ex.spaced) target=M2/S1 flags(desktop=false, monitor=false)",
      "🛠 [CONFLICT-GATE] ✓ 'Twice' (org.ex.twice) target=M1/S1 flags(desktop=false, monitor=false)",
      "🛠 [CONFLICT-GATE] ✓ 'Twice' (org.ex.twice) target=M2/S2 flags(desktop=false, monitor=false)",
      "🛠 [CONFLICT-GATE] 4 target(s) build for conflict scan (out of 10 enabled apps)",
  };
  std::vector<std::string> gateLines;
  // The scan also logs about the targets themselves, so only the gate's lines are kept and
  // compared, in their exact order.
  for (const auto& line : logs.lines())
    if (line.starts_with("🛠 [CONFLICT-GATE]")) gateLines.push_back(line);
  EXPECT_EQ(gateLines, expected);
  // A disabled application is dropped without a line and is not part of the ten.
  EXPECT_FALSE(logs.contains("'Off'"));
}

TEST(ConflictScan, OwnApplicationIsSkippedBeforeAnythingElse) {
  ConflictWorld w;
  editorOnDesktopTwo(w);
  w.want("larchwise", kOwnBundle, 2);
  w.run(7, kOwnBundle, "larchwise");
  // The window is on Desktop 1 while Desktop 2 is wanted, so only the identity check can keep this
  // application out of the result.
  w.window(7, 70, 11);
  log::Capture logs;
  auto conflicts = w.scan();
  EXPECT_TRUE(logs.contains("🛠 [CONFLICT-SCAN] skip self-bundle " + kOwnBundle));
  EXPECT_FALSE(logs.contains("🛠 [CONFLICT-SCAN] 'larchwise'"));
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].appIdentity, "org.ex.editor");
}

TEST(ConflictScan, ReportsSharedSlotsByTheirShortLabels) {
  ConflictWorld w;
  editorOnDesktopTwo(w);
  // Slot 2 now also points to id 11. The report names both slots by the last eight characters of
  // the display identifier and the Desktop number.
  w.spaceMaps[kDisplayA].bindings[2] = w.spaceMaps[kDisplayA].bindings[1];
  log::Capture logs;
  w.scan();
  EXPECT_TRUE(logs.contains(
      R"(🛠 [CONFLICT-SCAN] slots ["000000AA#S1", "000000AA#S2"] resolve onto the same Desktop — acting on none of them)"));
}

TEST(ConflictScan, ConflictsComeBackSortedByNameWhateverTheWorkspaceOrder) {
  ConflictWorld w;
  w.layouts = {layoutOf(kDisplayA, 1, {"org.ex.c", "org.ex.a", "org.ex.b", "org.ex.d"})};
  w.capture();
  int pid = 10;
  // Neither the bundles nor the names are in sorted order, and each application sits on Desktop 13
  // while it wants Desktop 1, so all four conflict.
  for (auto [bundle, name] : std::vector<std::pair<std::string, std::string>>{
           {"org.ex.c", "gamma"}, {"org.ex.a", "beta"}, {"org.ex.b", "Alpha"}, {"org.ex.d", "Émile"}}) {
    w.want(name, bundle, 1);
    w.run(pid, bundle, name);
    // Ten times the pid gives each window a number of its own, 100 to 130.
    w.window(pid, static_cast<platform::WindowNumber>(pid * 10), 13);
    ++pid;
  }
  std::vector<std::string> names;
  for (const auto& c : w.scan()) names.push_back(c.appName);
  // The accented name sorts as an e, between beta and gamma. A comparison of bytes would put it
  // last.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Émile", "gamma"}));
}

TEST(ConflictScan, NothingToDoWithoutLayoutsOrWithoutTheDesktopList) {
  ConflictWorld w;
  w.want("Editor", "org.ex.editor", 1);
  {
    log::Capture logs;
    EXPECT_TRUE(w.scan().empty());
    // Without layouts the scan ends before the gate, so even the application that asks for a
    // Desktop is not mentioned.
    EXPECT_TRUE(logs.lines().empty());
  }
  editorOnDesktopTwo(w);
  // Comes after editorOnDesktopTwo(), whose capture() dereferences this list.
  w.service.stubbedDisplaySpaces.reset();
  w.resolver->addPendingRelaunchCheck({"x", "X", 1, 1});
  EXPECT_TRUE(w.scan().empty());
  // Pending checks are dropped even when the scan cannot read the Desktops.
  EXPECT_TRUE(w.resolver->pendingRelaunchChecks().empty());
}

}  // namespace
}  // namespace lw
